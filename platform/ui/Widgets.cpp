/*
 * Holds the widgets' logic: field registration and checks, anchor splitting, the image fill range,
 * and a slider's conversions between value, screen point and anchors. A value given to set_value
 * is constrained and stored, then the fill and handle anchors move, and the change bindings run
 * last, so they see a slider that is already up to date. value_at and point_for do the opposite
 * conversions over the slider's own RectTransform, while the visuals are written to the two linked
 * rects. Assigning the public value field directly skips constraining, visuals and bindings.
 */
#include "platform/ui/Widgets.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"

namespace td {

TextHAlign column_of(TextAnchor a) {
    // Relies on TextAnchor listing its rows one after another, three columns each, in TextHAlign's
    // order: MiddleRight is 5, and 5 % 3 = 2 is Right.
    return static_cast<TextHAlign>(int(a) % 3);
}

TextVAlign row_of(TextAnchor a) {
    // The quotient is the row: MiddleRight is 5, and 5 / 3 = 1 is Middle. Reordering either enum
    // breaks this cast.
    return static_cast<TextVAlign>(int(a) / 3);
}

// ---- Text ----------------------------------------------------------------------------------

void Text::describe(ClassBuilder<Text>& c) {
    c.field("text", &Text::text);
    c.field("fontSize", &Text::fontSize);
    c.field("color", &Text::color);
    c.field("alignment", &Text::alignment);
    c.field("font", &Text::font);
    c.check([](const Text& t) -> std::string {
        if (t.fontSize <= 0) return "fontSize: must be positive";
        return "";
    });
}

// ---- Image ---------------------------------------------------------------------------------

void Image::set_fill_amount(float v) {
    // Infinity counts as bad input and gives 0, not 1, just as NaN does; 1.5 gives 1.
    fillAmount = std::isfinite(v) ? clamp01(v) : 0.0f;
}

void Image::created() {
    // fillAmount is registered as a plain member, so a value written through the field has not
    // been through the setter.
    set_fill_amount(fillAmount);
}

void Image::describe(ClassBuilder<Image>& c) {
    c.field("color", &Image::color);
    c.field("sprite", &Image::sprite);
    c.field("fillAmount", &Image::fillAmount);
    c.field("fillMethod", &Image::fillMethod);
    c.field("fillOrigin", &Image::fillOrigin);
    c.field("fillClockwise", &Image::fillClockwise);
    c.field("raycastTarget", &Image::raycastTarget);
    // The origins a fill method has: two ends, or four sides for the radial fill.
    c.check([](const Image& i) -> std::string {
        // Simple shares the two-end limit, so origin 2 passes only with Radial360.
        const int max_origin = i.fillMethod == ImageFill::Radial360 ? 3 : 1;
        if (i.fillOrigin < 0 || i.fillOrigin > max_origin)
            return "fillOrigin: " + std::to_string(i.fillOrigin) + " is out of range 0.." +
                   std::to_string(max_origin);
        return "";
    });
}

// ---- ScreenImage ---------------------------------------------------------------------------

void ScreenImage::describe(ClassBuilder<ScreenImage>& c) {
    c.field("texture", &ScreenImage::texture);
    c.field("color", &ScreenImage::color);
    c.field("pixelInset", &ScreenImage::pixelInset);
}

// ---- Button, PointerEvents -----------------------------------------------------------------

void Button::click() {
    // interactable is not looked at here; a caller that must respect it has to test it first.
    call_bindings(runtime(), onClick, object().path() + ": Button.onClick");
}

void Button::describe(ClassBuilder<Button>& c) {
    c.field("interactable", &Button::interactable);
    c.field("onClick", &Button::onClick);
}

void PointerEvents::describe(ClassBuilder<PointerEvents>& c) {
    c.field("onPointerDown", &PointerEvents::onPointerDown);
    c.field("onPointerUp", &PointerEvents::onPointerUp);
}

// ---- Slider --------------------------------------------------------------------------------

namespace {
bool horizontal_dir(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
}
// Screen x grows rightwards and y upwards, so these two directions run against their axis and need
// their fraction flipped.
bool reversed_dir(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

float Slider::constrain(float v) const {
    if (!std::isfinite(v)) v = minValue;
    // Ordering the limits keeps clamp valid even when code sets minValue above maxValue: 10 and 0
    // give lo 0, hi 10.
    const float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    v = clamp(v, lo, hi);
    // Halves round away from zero, so 2.5 on a 0..10 slider becomes 3.
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::set_value_without_notify(float v) {
    value = constrain(v);
    update_visuals();
}

void Slider::set_value(float v) {
    const float before = value;
    set_value_without_notify(v);
    // Compares the constrained result, not the request: set_value(5) on a 0..1 slider already at 1
    // calls nothing. An object without a runtime changes its value silently.
    if (value != before && object().runtime())
        call_bindings(runtime(), onValueChanged, object().path() + ": Slider.onValueChanged",
                      value);
}

float Slider::normalized_value() const {
    // Equal limits would divide by zero below.
    if (maxValue == minValue) return 0;
    return clamp01((value - minValue) / (maxValue - minValue));
}

// Takes the finger's fraction along the track, flips it for a reversed direction and scales it to
// the limits. On a TopToBottom 0..8 slider whose track starts at y 100 and is 200 high, a finger
// at y 250 gives 0.75, flipped to 0.25, so 2. Fingers past an end count as on it. Without a
// RectTransform the current value comes back, so setting it changes nothing.
float Slider::value_at(Vec2 p) const {
    const auto* rt = object().get_component<RectTransform>();
    if (!rt) return value;
    const Rect r = rt->screen_rect();
    float t = horizontal_dir(direction) ? (r.width > 0 ? (p.x - r.x) / r.width : 0)
                                        : (r.height > 0 ? (p.y - r.y) / r.height : 0);
    t = clamp01(t);
    if (reversed_dir(direction)) t = 1 - t;
    return constrain(minValue + (maxValue - minValue) * t);
}

Vec2 Slider::point_for(float v) const {
    const auto* rt = object().get_component<RectTransform>();
    if (!rt) return {};
    const Rect r = rt->screen_rect();
    // Constraining first puts the point where the value would really land: with wholeNumbers, 2.4
    // gives the point of 2.
    float t = maxValue == minValue ? 0 : clamp01((constrain(v) - minValue) / (maxValue - minValue));
    if (reversed_dir(direction)) t = 1 - t;
    const Vec2 c = r.center();
    return horizontal_dir(direction) ? Vec2{r.x + r.width * t, c.y} : Vec2{c.x, r.y + r.height * t};
}

// Writes only the anchors along the slider's axis, so the layout across it stays as authored. At t
// 0.3, RightToLeft puts the fill at 0.7..1 and the handle at 0.7.
void Slider::update_visuals() {
    const float t = normalized_value();
    const bool h = horizontal_dir(direction);
    const bool rev = reversed_dir(direction);
    if (RectTransform* f = fillRect.get()) {
        // Stretches from the start of the track to the value.
        if (h) {
            f->anchorMin.x = rev ? 1 - t : 0;
            f->anchorMax.x = rev ? 1 : t;
        } else {
            f->anchorMin.y = rev ? 1 - t : 0;
            f->anchorMax.y = rev ? 1 : t;
        }
    }
    if (RectTransform* hr = handleRect.get()) {
        const float at = rev ? 1 - t : t;
        if (h)
            hr->anchorMin.x = hr->anchorMax.x = at;
        else
            hr->anchorMin.y = hr->anchorMax.y = at;
    }
}

void Slider::created() {
    // Constrains the starting value and places the fill and handle without running onValueChanged,
    // since nothing has changed it yet.
    set_value_without_notify(value);
}

void Slider::describe(ClassBuilder<Slider>& c) {
    c.field("minValue", &Slider::minValue);
    c.field("maxValue", &Slider::maxValue);
    c.field("value", &Slider::value);
    c.field("wholeNumbers", &Slider::wholeNumbers);
    c.field("interactable", &Slider::interactable);
    c.field("direction", &Slider::direction);
    c.field("fillRect", &Slider::fillRect);
    c.field("handleRect", &Slider::handleRect);
    c.field("onValueChanged", &Slider::onValueChanged);
    // Being an op, it can be called by name from a binding.
    c.op("set_value", &Slider::set_value);
    c.check([](const Slider& s) -> std::string {
        if (s.minValue > s.maxValue) return "minValue: is above maxValue";
        return "";
    });
}

}  // namespace td
