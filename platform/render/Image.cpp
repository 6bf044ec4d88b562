#include "platform/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/ReadFile.h"

namespace td {

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

bool write_png(const std::string& path, const Bitmap& image, std::string& error) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * image.height * 4) {
        error = path + ": cannot write PNG: the image is empty or its size is inconsistent";
        return false;
    }
    // Encoded in memory first, so that every failure of the write itself is seen: stb's own
    // file writer ignores a full disk and leaves an empty file behind.
    std::string png;
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4)) {
        error = path + ": cannot write PNG: the encoder failed";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": cannot write PNG: " + std::strerror(errno);
        return false;
    }
    const bool wrote = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    int err = wrote ? 0 : errno;
    if (std::fflush(f) != 0 && !err) err = errno;
    if (std::fclose(f) != 0 && !err) err = errno;
    if (!wrote || err) {
        error = path + ": cannot write PNG: " + std::strerror(err ? err : EIO);
        // Leave no truncated picture behind (but never remove a device such as /dev/full).
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

bool read_texture_image(const std::string& path, Bitmap& out, std::string& error) {
    std::string bytes;
    if (std::string e = read_regular_file(path, bytes, kMaxTextureFileBytes); !e.empty()) {
        error = path + ": " + e;
        return false;
    }
    // The header's size decides before any pixel is decoded.
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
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
    if (width * height * 4 > kMaxTextureBytes)
        return "is " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels, more than " + std::to_string(kMaxTextureBytes >> 20) + " MB decoded";
    return "";
}

}  // namespace td
