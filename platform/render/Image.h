// Image files: screenshots written as PNG (textures are read by load_image, platform/ui/Bitmap.h).
#pragma once

#include <string>

#include "platform/ui/Bitmap.h"

namespace td {

// Writes a PNG. On failure (the folder missing, a full disk, /dev/full) returns false with
// "path: cannot write PNG: reason" in error and leaves no partial file.
bool write_png(const std::string& path, const Bitmap& image, std::string& error);


}  // namespace td
