#pragma once
// Reading colours back from a drawn frame, and keeping frames to look at.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/render/Image.h"
#include "platform/render/RenderTypes.h"

namespace td::testing {

struct Rgb {
    int r, g, b;
};

// x from the left, y from the bottom, as the renderer measures.
inline Rgb pixel(const Bitmap& img, int x, int y) {
    const uint8_t* p = img.at(x, img.height - 1 - y);
    return {p[0], p[1], p[2]};
}

// Each channel within `tolerance` of the colour's, on the 0..255 scale.
inline bool within(Rgb a, Color c, int tolerance) {
    return std::abs(a.r - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(a.g - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(a.b - int(std::lround(c.b * 255))) <= tolerance;
}

// Saves a frame as TD_RENDER_SHOTS/name.png where that folder is set, to look at when a test
// fails.
inline void keep_shot(const Bitmap& img, const std::string& name) {
    const char* dir = std::getenv("TD_RENDER_SHOTS");
    if (!dir) return;
    std::string error;
    write_png(std::string(dir) + "/" + name + ".png", img, error);
}

}  // namespace td::testing
