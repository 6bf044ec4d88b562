// Image files: screenshots written as PNG. Reading goes through the one decoder beside Bitmap.
#pragma once

#include <string>

#include "platform/ui/Bitmap.h"

namespace td {

// Writes a PNG. On failure returns false with "path: reason" in error.
bool write_png(const std::string& path, const Bitmap& image, std::string& error);

}  // namespace td
