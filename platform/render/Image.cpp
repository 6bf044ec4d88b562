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

// stb's fastest deflate level (it reads anything lower as 5); its default is 8.
constexpr int kPngCompressionLevel = 5;
// Rows unfiltered: stb otherwise tries all five filters on every row to keep the best, which
// took about 40 % of the encoding for files only 2-5 % smaller on the game's screenshots.
constexpr int kPngFilter = 0;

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
    // The fastest settings: screenshots are written often and read rarely, and level 8 spends
    // about an eighth more time for files 1 % smaller. Set once, before the first encoding,
    // since the encoder reads globals.
    static const bool level_set = (stbi_write_png_compression_level = kPngCompressionLevel,
                                   stbi_write_force_png_filter = kPngFilter, true);
    (void)level_set;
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

}  // namespace td
