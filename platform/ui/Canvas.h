#pragma once
// The root of a UI tree and the rectangles of its objects.
//
// Canvas: scales its tree from a reference resolution to the screen (scale with screen size:
// the scale factor is 2^lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)).
// RectTransform: a rectangle in the parent's rectangle — anchors (fractions of the parent),
// pivot (fraction of itself), anchoredPosition (the pivot's offset from the anchors' point),
// sizeDelta (size beyond the anchors' span), in reference units, times the object's local scale.
// Screen rectangles are in pixels from the lower-left corner.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"

namespace td {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;  // 0 follows the width, 1 the height
    int sortOrder = 0;                // higher draws on top

    float scale_factor(int screen_width, int screen_height) const;

    static void describe(ClassBuilder<Canvas>& c);
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // In pixels from the lower-left corner of the screen of the object's runtime.
    Rect screen_rect() const;
    Rect screen_rect(int screen_width, int screen_height) const;

    static void describe(ClassBuilder<RectTransform>& c);
};

// Where an object's rectangle lies: enough to place children and to convert pixels to units.
struct UiFrame {
    Vec2 pivot_px;           // the pivot point, screen pixels
    Vec2 units_to_px{1, 1};  // pixels per unit of this object's rectangle (scale and canvas)
    Vec2 size;               // in units
    Vec2 pivot{0.5f, 0.5f};
    float rotation = 0;  // degrees counter-clockwise, summed up the chain (drawing only)

    Rect rect_px() const {
        const Vec2 sz{size.x * units_to_px.x, size.y * units_to_px.y};
        return {pivot_px.x - pivot.x * sz.x, pivot_px.y - pivot.y * sz.y, sz.x, sz.y};
    }
};

// The frame of an object: its RectTransform in its parents' frames, up to the Canvas (which
// covers the screen) or, without one, the whole screen at scale 1. An object without a
// RectTransform shares its parent's frame.
UiFrame ui_frame(const Object& o, int screen_width, int screen_height);
// The Canvas an object's UI belongs to (itself or the nearest ancestor with one), or null.
Canvas* canvas_of(const Object& o);

}  // namespace td
