/*
 * Saves a Bitmap through stb as tightly packed four-channel rows and reports failure as text.
 */
#include "platform/render/Image.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace td {

bool write_png(const std::string& path, const Bitmap& image, std::string& error) {
    // The encoder takes the dimensions on faith and would read past a short buffer, hence the size
    // check.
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
