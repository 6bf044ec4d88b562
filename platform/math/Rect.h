// Axis-aligned rectangle: corner (x, y) and size. Which corner is the origin depends on the
// space it is in (screen pixels measure from the lower left).
#pragma once

#include "platform/math/Vec.h"

namespace td {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    // Half-open: the lower edges are inside, the upper edges are not.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace td
