/*
 * Turns an image file into RGBA8 pixels in stages, from reading through header and size check to
 * decoding, any of which can end the load with a reason. The bitmap is written only after decoding
 * succeeds.
 */
#include "platform/ui/Bitmap.h"

#include <stb/stb_image.h>

#include "platform/core/ReadFile.h"

namespace td {

bool load_image(const std::string& path, Bitmap& out, std::string& error) {
    std::string bytes;
    if (std::string e = read_regular_file(path, bytes, kMaxTextureFileBytes); !e.empty()) {
        error = path + ": " + e;
        return false;
    }
    // The header's size decides before any pixel is decoded.
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // stb takes the length as an int, so the file size cap must stay within int's range.
    const int length = int(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        error = path + ": cannot read image: " + (why ? why : "unknown error");
        return false;
    }
    if (std::string e = check_texture_size(w, h); !e.empty()) {
        error = path + ": " + e;
        return false;
    }
    // The final 4 forces four channels, which the copy below counts on; channels still gets the
    // file's own count.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = path + ": cannot read image: " + (why ? why : "unknown error");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

std::string check_texture_size(long long width, long long height) {
    if (width <= 0 || height <= 0) return "has no pixels";
    if (width > kMaxTextureSide || height > kMaxTextureSide)
        return "is " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels, larger than " + std::to_string(kMaxTextureSide) + "x" +
               std::to_string(kMaxTextureSide);
    // Both sides can pass and the area still fail: 8192x8192 needs 256 MB, while 4096x4096 is
    // exactly 64 MB and passes. Checking the sides first keeps this product from overflowing.
    if (width * height * 4 > kMaxTextureBytes)
        return "is " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels, more than " + std::to_string(kMaxTextureBytes >> 20) + " MB decoded";
    return "";
}

}  // namespace td
