/*
 * Decodes an image file through stb_image into a Bitmap that owns its pixels.
 */
#include "platform/ui/Bitmap.h"

#include <stb/stb_image.h>

namespace td {

bool load_image(const std::string& path, Bitmap& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = path + ": cannot read image: " + (why ? why : "unknown error");
        return false;
    }
    out.width = w;
    out.height = h;
    // Copied before the decoder's buffer is freed; size_t keeps the product from overflowing int.
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace td
