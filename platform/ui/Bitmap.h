// A decoded image: its size and RGBA8 pixels. The UI reads texture sizes from it and the
// renderer uploads its pixels, so both take images from the one decoder here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace td {

// RGBA8 pixels, rows from the top down.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel at column x, row y counted from the top; no bounds check.
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// The largest texture the game takes: a side of 8192 pixels and 64 MB of RGBA8 pixels.
inline constexpr long long kMaxTextureSide = 8192;
inline constexpr long long kMaxTextureBytes = 64ll << 20;

// Decodes a PNG (or any other format stb_image reads) to RGBA8, whatever its channels. It reads
// only a regular file within kMaxTextureFileBytes and decodes it only if its header's size
// passes check_texture_size. On failure returns false with "path: reason" in error and leaves
// out as it was.
bool load_image(const std::string& path, Bitmap& out, std::string& error);

// "" or why a texture of this size is refused ("is 16000x16000 pixels, larger than ...").
std::string check_texture_size(long long width, long long height);

}  // namespace td
