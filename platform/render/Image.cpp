#include "platform/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>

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
    out.rgba.assign(pixels, pixels + size_t(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

bool write_png(const std::string& path, const Bitmap& image, std::string& error) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * image.height * 4) {
        error = path + ": cannot write PNG: the image is empty or its size is inconsistent";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        error = path + ": cannot write PNG: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace td
