// Reading and writing image files (PNG and the other formats stb_image knows).
#pragma once

#include <string>

#include "platform/render/RenderTypes.h"

namespace td {

// Decodes to RGBA8, rows top down. On failure returns false with "path: reason" in error.
bool load_image(const std::string& path, Bitmap& out, std::string& error);
// Writes a PNG. On failure returns false with "path: reason" in error.
bool write_png(const std::string& path, const Bitmap& image, std::string& error);

}  // namespace td
