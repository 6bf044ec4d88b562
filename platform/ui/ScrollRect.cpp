/*
 * Moves a content rectangle under a view rectangle. bounds measures both in pixels, offset_for
 * tells how far the content must shift to leave no gap, and the results are divided by px_per_unit
 * before they are written to anchoredPosition. A drag runs through begin_drag, drag and end_drag,
 * while settle runs each frame: during the drag it samples the content's speed into velocity_, and
 * afterwards it uses that speed for inertia and the elastic return. The normalised setters move
 * the content directly and stop it on their axis.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"

namespace td {

namespace {

// Picks a coordinate by axis, 0 for x and otherwise y, so that the code below can treat both
// directions in one loop.
float& at(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float at(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float rmin(const Rect& r, int axis) {
    return axis == 0 ? r.x : r.y;
}
float rsize(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}

// How far a drag past the edge shows: less and less of the finger's movement.
float rubber_delta(float over, float view_size) {
    // Without a view size there is nothing to scale by, and the next line would divide by zero.
    if (view_size <= 0) return 0;
    // With a view of 400, 100 pixels past the edge show as about 48 and 1000 as about 232. The
    // result nears the view's size but does not pass it.
    return (1 - 1 / ((std::fabs(over) * 0.55f / view_size) + 1)) * view_size * sign(over);
}

// The fixed size serves a component whose object has no runtime, so that its layout can still be
// measured.
void screen_size(const Component& c, int& w, int& h) {
    w = 1280;
    h = 720;
    if (const Runtime* rt = c.object().runtime()) {
        w = rt->time().screen_width;
        h = rt->time().screen_height;
    }
}

}  // namespace

// False means the content cannot be measured or moved, and b may then be half filled. Callers must
// stop there, as they divide by px_per_unit.
bool ScrollRect::bounds(Bounds& b) const {
    const RectTransform* c = content.get();
    if (!c) return false;
    int w, h;
    screen_size(*this, w, h);
    b.view = ui_frame(object(), w, h).rect_px();
    const UiFrame cf = ui_frame(c->object(), w, h);
    b.content = cf.rect_px();
    // anchoredPosition is counted in the parent's units, so the scale comes from the parent's
    // frame and not from the content's own.
    b.px_per_unit =
        c->object().parent() ? ui_frame(*c->object().parent(), w, h).units_to_px : Vec2{1, 1};
    if (b.px_per_unit.x == 0 || b.px_per_unit.y == 0) return false;
    // Content smaller than the view scrolls as if it filled it, placed by its pivot.
    const float ex = b.view.width - b.content.width;
    // A content of 200 in a view of 300 is widened by 100: to the right with pivot 0, to the left
    // with pivot 1, by 50 on each side with pivot 0.5.
    if (ex > 0) {
        b.content.x -= ex * cf.pivot.x;
        b.content.width += ex;
    }
    const float ey = b.view.height - b.content.height;
    if (ey > 0) {
        b.content.y -= ey * cf.pivot.y;
        b.content.height += ey;
    }
    return true;
}

// d is a move in pixels not yet made, so a position can be tested before it is set. With a view
// from 0 to 100, content whose left end would be at 20 gives -20, and content whose right end
// would be at 80 gives +20. Axes that do not scroll give 0.
Vec2 ScrollRect::offset_for(const Bounds& b, Vec2 d) const {
    Vec2 off;
    if (movementType == MovementType::Unrestricted) return off;
    const bool movable[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!movable[a]) continue;
        const float cmin = rmin(b.content, a) + at(d, a);
        const float cmax = cmin + rsize(b.content, a);
        const float vmin = rmin(b.view, a), vmax = vmin + rsize(b.view, a);
        if (cmin > vmin)
            at(off, a) = vmin - cmin;
        else if (cmax < vmax)
            at(off, a) = vmax - cmax;
    }
    return off;
}

// An axis that does not scroll keeps its present position, whatever the caller worked out for it.
void ScrollRect::set_content_position(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    c->anchoredPosition = p;
}

// p is where the finger went down. Dropping the velocity stops a glide still under way from an
// earlier drag.
void ScrollRect::begin_drag(Vec2 p) {
    if (!content) return;
    dragging_ = true;
    drag_start_point_ = p;
    drag_start_content_ = content->anchoredPosition;
    velocity_ = {};
}

void ScrollRect::drag(Vec2 p) {
    if (!dragging_ || !content) return;
    Bounds b;
    if (!bounds(b)) return;
    const Vec2 cur = content->anchoredPosition;
    // Worked out from the start of the drag and not from the last position. The rubber band
    // therefore does not add up from one movement to the next, and the content meets the finger
    // again when it comes back.
    Vec2 pos = drag_start_content_ + Vec2{(p.x - drag_start_point_.x) / b.px_per_unit.x,
                                          (p.y - drag_start_point_.y) / b.px_per_unit.y};
    if (!horizontal) pos.x = cur.x;
    if (!vertical) pos.y = cur.y;
    // The bounds were measured with the content where it is now, so the offset needs the move from
    // there, in pixels.
    const Vec2 d_px{(pos.x - cur.x) * b.px_per_unit.x, (pos.y - cur.y) * b.px_per_unit.y};
    const Vec2 off = offset_for(b, d_px);
    for (int a = 0; a < 2; ++a) {
        const float ppu = at(b.px_per_unit, a);
        // First back to the edge, then out again by the damped amount. With a view of 400 and the
        // finger 100 pixels too far, off is -100 and the content ends about 48 pixels past the
        // edge.
        at(pos, a) += at(off, a) / ppu;
        if (movementType == MovementType::Elastic && at(off, a) != 0)
            at(pos, a) -= rubber_delta(at(off, a), rsize(b.view, a)) / ppu;
    }
    set_content_position(pos);
    call_bindings(runtime(), onDrag, object().path() + ": ScrollRect.onDrag");
}

void ScrollRect::end_drag() {
    if (!dragging_) return;
    // Cleared before the bindings run, so a handler already sees the drag as over.
    dragging_ = false;
    if (!inertia) velocity_ = {};
    call_bindings(runtime(), onEndDrag, object().path() + ": ScrollRect.onEndDrag");
}

void ScrollRect::disabled() {
    dragging_ = false;
    velocity_ = {};
    // Otherwise the first step after enabling could take a jump made in the meantime for speed.
    have_prev_ = false;
}

void ScrollRect::late_frame() {
    settle(runtime().time().unscaled_delta);
}

void ScrollRect::settle(float dt) {
    RectTransform* c = content.get();
    // Written this way round, the test turns away a NaN as well as zero and negative steps; dt is
    // a divisor below.
    if (!c || !(dt > 0)) return;
    Bounds b;
    if (!bounds(b)) return;
    const Vec2 off = offset_for(b, {});
    Vec2 pos = c->anchoredPosition;
    if (!dragging_ && (off.x != 0 || off.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        for (int a = 0; a < 2; ++a) {
            float& v = at(velocity_, a);
            // An axis out of bounds is pulled to its edge and gets no inertia in that step; the
            // other axis may still glide.
            if (movementType == MovementType::Elastic && at(off, a) != 0) {
                const float target = at(pos, a) + at(off, a) / at(b.px_per_unit, a);
                at(pos, a) = smooth_damp(at(pos, a), target, v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // The power makes the slowing independent of the frame rate: at 0.135, one step of
                // 1 s and two of 0.5 s both leave 13.5 % of the speed. Decay alone would not reach
                // zero, so slow movement is cut off.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                at(pos, a) += v * dt;
            } else {
                v = 0;
            }
        }
        // Inertia may have carried the content past an edge, so the new position is tested again
        // and pushed back before it is set.
        if (movementType == MovementType::Clamped) {
            const Vec2 d_px{(pos.x - c->anchoredPosition.x) * b.px_per_unit.x,
                            (pos.y - c->anchoredPosition.y) * b.px_per_unit.y};
            const Vec2 o = offset_for(b, d_px);
            pos += Vec2{o.x / b.px_per_unit.x, o.y / b.px_per_unit.y};
        }
        set_content_position(pos);
    }
    // The speed comes from how the content really moved, rubber band included. At 60 frames per
    // second a sixth of the new value is mixed in, which evens out jerky movement; from 0.1 s on
    // it replaces the old one.
    if (dragging_ && inertia && have_prev_) {
        const Vec2 now = c->anchoredPosition;
        const Vec2 v{(now.x - prev_position_.x) / dt, (now.y - prev_position_.y) / dt};
        const float t = clamp01(dt * 10);
        velocity_ = velocity_ + (v - velocity_) * t;
    }
    // Kept up outside drags too, so the first step of a drag has a position to compare with.
    prev_position_ = c->anchoredPosition;
    have_prev_ = true;
}

float ScrollRect::normalized(int a) const {
    Bounds b;
    if (!bounds(b)) return 0;
    const float cs = rsize(b.content, a), vs = rsize(b.view, a);
    const float cmin = rmin(b.content, a), vmin = rmin(b.view, a);
    // bounds has widened small content to the view's size, so nothing is hidden and the division
    // would be by zero. Only the side it is shifted to can be told.
    if (cs <= vs) return vmin > cmin ? 1.0f : 0.0f;
    // Content of 500 starting at -150 under a view of 200 starting at 0 gives 150 / 300 = 0.5.
    return (vmin - cmin) / (cs - vs);
}

// The inverse of normalized: 0.5 with 300 hidden pixels puts the start 150 before the view's. v is
// not clamped, and the axis moves even if dragging along it is switched off.
void ScrollRect::set_normalized(int a, float v) {
    RectTransform* c = content.get();
    Bounds b;
    if (!c || !bounds(b)) return;
    const float hidden = rsize(b.content, a) - rsize(b.view, a);
    const float want_min = rmin(b.view, a) - v * hidden;
    const float delta_units = (want_min - rmin(b.content, a)) / at(b.px_per_unit, a);
    // Differences this small are rounding; leaving them out keeps repeated calls with one value
    // from nudging the content.
    if (std::fabs(delta_units) > 1e-4f) at(c->anchoredPosition, a) += delta_units;
    at(velocity_, a) = 0;
}

float ScrollRect::horizontal_normalized_position() const {
    return normalized(0);
}
void ScrollRect::set_horizontal_normalized_position(float v) {
    set_normalized(0, v);
}
float ScrollRect::vertical_normalized_position() const {
    return normalized(1);
}
void ScrollRect::set_vertical_normalized_position(float v) {
    set_normalized(1, v);
}

void ScrollRect::describe(ClassBuilder<ScrollRect>& c) {
    c.field("content", &ScrollRect::content);
    c.field("horizontal", &ScrollRect::horizontal);
    c.field("vertical", &ScrollRect::vertical);
    c.field("movementType", &ScrollRect::movementType);
    c.field("elasticity", &ScrollRect::elasticity);
    c.field("inertia", &ScrollRect::inertia);
    c.field("decelerationRate", &ScrollRect::decelerationRate).range(0, 1);
    c.field("onDrag", &ScrollRect::onDrag);
    c.field("onEndDrag", &ScrollRect::onEndDrag);
    c.op("set_horizontalNormalizedPosition", &ScrollRect::set_horizontal_normalized_position);
    c.op("set_verticalNormalizedPosition", &ScrollRect::set_vertical_normalized_position);
    // settle hands elasticity to smooth_damp as its smooth time, where a negative value makes no
    // sense.
    c.check([](const ScrollRect& s) -> std::string {
        return s.elasticity < 0 ? "elasticity: must not be negative" : "";
    });
}

}  // namespace td
