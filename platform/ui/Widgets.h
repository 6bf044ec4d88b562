#pragma once
// The UI widgets: labels, images, buttons, pointer-event triggers, sliders and the screen image.
// Their logic is headless; UiSystem routes touches to them and lists what to draw, and the
// render backend draws them from their screen rectangles.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Texture.h"

namespace td {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Upper, Middle, Lower };
// Where a label's text sits in its rectangle: a row and a column.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::pair<TextAnchor, std::string_view> table[] = {
        {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
        {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
        {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
        {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
        {TextAnchor::LowerRight, "LowerRight"},
    };
};
TextHAlign column_of(TextAnchor a);
TextVAlign row_of(TextAnchor a);

// A text label. Its enabled flag is the component's.
class Text : public Component {
public:
    std::string text;
    int fontSize = 14;
    Color color{0.196f, 0.196f, 0.196f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font = "fonts/DejaVuSans.ttf";  // asset path of a TrueType font

    static void describe(ClassBuilder<Text>& c);
};

enum class ImageFill { Simple, Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<ImageFill> {
    static constexpr std::pair<ImageFill, std::string_view> table[] = {
        {ImageFill::Simple, "Simple"},
        {ImageFill::Horizontal, "Horizontal"},
        {ImageFill::Vertical, "Vertical"},
        {ImageFill::Radial360, "Radial360"},
    };
};

class Image : public Component {
public:
    Color color = Color::white();
    std::shared_ptr<Texture> sprite;  // none: a plain colour rectangle
    float fillAmount = 1.0f;          // 0..1
    ImageFill fillMethod = ImageFill::Simple;
    // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
    // Radial360 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool raycastTarget = true;  // takes touches (and so blocks what lies below)

    float fill_amount() const { return fillAmount; }
    void set_fill_amount(float v);
    ImageFill fill_method() const { return fillMethod; }

    void created() override;  // brings a scene's fill amount into range
    static void describe(ClassBuilder<Image>& c);
};

// A screen-space image placed by a pixel rectangle from the lower-left corner of the screen
// (the joystick handle). Game code hit-tests it directly; UiSystem does not route touches to it.
class ScreenImage : public Component {
public:
    std::shared_ptr<Texture> texture;
    Color color{0.5f, 0.5f, 0.5f, 0.5f};  // alpha is the transparency
    Rect pixelInset;

    bool hit_test(Vec2 screen_point) const { return pixelInset.contains(screen_point); }

    static void describe(ClassBuilder<ScreenImage>& c);
};

class Button : public Component {
public:
    bool interactable = true;
    std::vector<Binding> onClick;

    // Runs the click bindings (UiSystem calls it on a release over a pressed button).
    void click();

    static void describe(ClassBuilder<Button>& c);
};

// Pointer down and up bindings, the classic event trigger.
class PointerEvents : public Component {
public:
    std::vector<Binding> onPointerDown;
    std::vector<Binding> onPointerUp;

    static void describe(ClassBuilder<PointerEvents>& c);
};

// The way a slider's value grows.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
    static constexpr std::pair<SliderDirection, std::string_view> table[] = {
        {SliderDirection::LeftToRight, "LeftToRight"},
        {SliderDirection::RightToLeft, "RightToLeft"},
        {SliderDirection::BottomToTop, "BottomToTop"},
        {SliderDirection::TopToBottom, "TopToBottom"},
    };
};

class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;               // stretched from the start to the value, if set
    Ref<RectTransform> handleRect;             // placed at the value, if set
    std::vector<ValueBinding> onValueChanged;  // ops taking a float get the new value

    // Clamped to min..max (and rounded with wholeNumbers); calls onValueChanged on a change.
    void set_value(float v);
    void set_value_without_notify(float v);
    float normalized_value() const;
    // The value a finger at this screen point gives, and the point (on the slider's centre
    // line) that gives a value.
    float value_at(Vec2 screen_point) const;
    Vec2 point_for(float v) const;

    void created() override;
    static void describe(ClassBuilder<Slider>& c);

private:
    float constrain(float v) const;
    void update_visuals();
};

}  // namespace td
