// Image files: screenshots written as PNG, and textures read with their size checked first.
#pragma once

#include <string>

#include "platform/ui/Bitmap.h"

namespace td {

// The largest texture the game takes: a side of 8192 pixels and 64 MB of RGBA8 pixels.
inline constexpr long long kMaxTextureSide = 8192;
inline constexpr long long kMaxTextureBytes = 64ll << 20;

// Writes a PNG. On failure (the folder missing, a full disk, /dev/full) returns false with
// "path: cannot write PNG: reason" in error and leaves no partial file.
bool write_png(const std::string& path, const Bitmap& image, std::string& error);

// Decodes a texture file to RGBA8 as load_image does, but reads it only if it is a regular file
// within kMaxTextureFileBytes and decodes it only if its header's size passes
// check_texture_size. On failure returns false with "path: reason" in error.
bool read_texture_image(const std::string& path, Bitmap& out, std::string& error);

// "" or why a texture of this size is refused ("is 16000x16000 pixels, larger than ...").
std::string check_texture_size(long long width, long long height);

}  // namespace td
