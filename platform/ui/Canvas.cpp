/*
 * Works out where UI objects lie on the screen. ui_frame recurses up to the root canvas, which
 * sets the scale and size, and on the way back places each object's pivot in its parent's frame.
 * screen_rect turns the resulting frame into pixels. Nothing is cached, so each query walks the
 * parents again and sees their current values.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"

namespace td {

float Canvas::scale_factor(int screen_width, int screen_height) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen_width <= 0 ||
        screen_height <= 0)
        return 1.0f;
    // Blending logarithms lets doubling and halving cancel: a 2560x360 screen against 1280x720 at
    // 0.5 gives 1 and -1, so the factor is 1, not the plain average 1.25.
    const float log_w = std::log2(float(screen_width) / referenceResolution.x);
    const float log_h = std::log2(float(screen_height) / referenceResolution.y);
    return std::exp2(lerp(log_w, log_h, matchWidthOrHeight));
}

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("referenceResolution", &Canvas::referenceResolution);
    c.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    c.field("sortOrder", &Canvas::sortOrder);
    c.check([](const Canvas& k) -> std::string {
        if (k.referenceResolution.x <= 0 || k.referenceResolution.y <= 0)
            return "referenceResolution: must be positive";
        return "";
    });
}

Canvas* canvas_of(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (auto* c = p->get_component<Canvas>()) return c;
    return nullptr;
}

namespace {

// A canvas nested under another is not a root, so ui_frame places it like an ordinary object,
// without its own scale factor.
bool is_root_canvas(const Object& o) {
    return o.get_component<Canvas>() && (!o.parent() || !canvas_of(*o.parent()));
}

// Maps to above -180 up to 180: 270 becomes -90, and -180 becomes 180.
float signed_angle(float deg) {
    float a = std::fmod(deg, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

}  // namespace

UiFrame ui_frame(const Object& o, int sw, int sh) {
    if (is_root_canvas(o)) {
        UiFrame f;
        const float k = o.get_component<Canvas>()->scale_factor(sw, sh);
        f.units_to_px = {k, k};
        // Size times scale must give the screen: at 2560 pixels and k = 2 the width is 1280 units.
        f.size = {float(sw) / k, float(sh) / k};
        f.pivot_px = {float(sw) * 0.5f, float(sh) * 0.5f};
        return f;
    }
    UiFrame p;
    if (o.parent()) {
        p = ui_frame(*o.parent(), sw, sh);
    } else {
        p.size = {float(sw), float(sh)};
        p.pivot_px = {float(sw) * 0.5f, float(sh) * 0.5f};
    }
    const RectTransform* rt = o.get_component<RectTransform>();
    if (!rt) return p;

    // Offsets are measured from the parent's pivot, so a 200-unit parent with pivot 0.5 starts at
    // -100.
    const Vec2 pmin{-p.pivot.x * p.size.x, -p.pivot.y * p.size.y};
    const Vec2 amin{pmin.x + p.size.x * rt->anchorMin.x, pmin.y + p.size.y * rt->anchorMin.y};
    const Vec2 amax{pmin.x + p.size.x * rt->anchorMax.x, pmin.y + p.size.y * rt->anchorMax.y};
    const Vec2 span = amax - amin;
    // The object's local position adds to anchoredPosition, so clips that move it place the
    // widget too.
    const Vec3 lp = o.local_position();
    const Vec2 at{amin.x + span.x * rt->pivot.x + rt->anchoredPosition.x + lp.x,
                  amin.y + span.y * rt->pivot.y + rt->anchoredPosition.y + lp.y};
    const Vec3 s = o.local_scale();

    UiFrame f;
    // The parent's scale applies to the offset; the object's own scale affects only its size and
    // its children.
    f.pivot_px = {p.pivot_px.x + at.x * p.units_to_px.x, p.pivot_px.y + at.y * p.units_to_px.y};
    f.units_to_px = {p.units_to_px.x * s.x, p.units_to_px.y * s.y};
    // Anchors 0 to 1 in a 200-unit parent with sizeDelta -20 give 180; coinciding anchors leave
    // sizeDelta alone.
    f.size = span + rt->sizeDelta;
    f.pivot = rt->pivot;
    f.rotation = p.rotation + signed_angle(o.local_euler().z);
    return f;
}

Rect RectTransform::screen_rect(int sw, int sh) const {
    return ui_frame(object(), sw, sh).rect_px();
}

Rect RectTransform::screen_rect() const {
    const Runtime* rt = object().runtime();
    if (!rt) return screen_rect(1280, 720);
    return screen_rect(rt->time().screen_width, rt->time().screen_height);
}

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
    c.field("anchorMin", &RectTransform::anchorMin);
    c.field("anchorMax", &RectTransform::anchorMax);
    c.field("pivot", &RectTransform::pivot);
    c.field("anchoredPosition", &RectTransform::anchoredPosition);
    c.field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace td
