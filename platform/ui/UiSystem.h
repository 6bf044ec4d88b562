#pragma once
// The UI module. In the input phase (after Input) it routes touches to the widgets: a touch
// that begins goes to the topmost shown widget under it that takes pointers (Button, Slider,
// ScrollRect, PointerEvents, an Image with raycastTarget); each kind of event then goes to the
// nearest object from there up the parents that handles it, so a touch on a button's image
// presses the button and a drag on a button inside a scroll view scrolls the view. Buttons click
// on a release over themselves (for a quick tap, whose release Input holds back a frame, over
// the button as it stood when the player lifted); sliders follow their finger while it is
// down; scroll views drag once the finger has moved kDragThreshold pixels (which cancels a
// click on a button inside).
//
// In the draw phase it runs every live component's overlay(Overlay&) hook into the overlay.
// draw_list() lists what the renderer draws: screen images, then canvases by sortOrder, each in
// hierarchy order (later siblings on top).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Texture.h"
#include "platform/ui/Widgets.h"

namespace td {

class Input;
class ScrollRect;

// One thing to draw, in pixels from the lower-left corner.
struct UiDrawItem {
    enum class Kind { Image, Text, ScreenImage };
    Kind kind = Kind::Image;
    const Component* source = nullptr;
    Rect rect;
    Color color = Color::white();
    float rotation = 0;  // degrees counter-clockwise about pivot
    Vec2 pivot;
    // Image and ScreenImage.
    std::shared_ptr<Texture> texture;  // none: a plain colour rectangle
    ImageFill fill_method = ImageFill::Simple;
    float fill_amount = 1;
    int fill_origin = 0;
    bool fill_clockwise = true;
    // Text.
    std::string text;
    std::string font;
    float font_size = 14;  // pixels, canvas scale applied
    TextHAlign halign = TextHAlign::Left;
    TextVAlign valign = TextVAlign::Upper;
};

class UiSystem : public Module {
public:
    // Fingers must move this far (pixels) from where they went down before a drag starts.
    static constexpr float kDragThreshold = 10.0f;

    void input_phase(Runtime& rt) override;
    void draw_phase(Runtime& rt) override;
    void scene_loaded(Runtime&) override { pointers_.clear(); }

    // Routes the touches of `input` (input_phase does this with the runtime's Input module).
    void route(Runtime& rt, const Input& input);

    // The overlay of this frame (filled in the draw phase).
    Overlay& overlay() { return overlay_; }
    // Clears the overlay and runs every live component's overlay hook (the draw phase does).
    void run_overlay(Runtime& rt);

    // Everything to draw this frame, bottom first.
    std::vector<UiDrawItem> draw_list(const Runtime& rt) const;

    // The topmost shown object under a screen point that takes pointers, or null.
    Object* hit(const Runtime& rt, Vec2 screen_point) const;

    // An object's rectangle on the screen: its RectTransform's, or a ScreenImage's inset.
    static std::optional<Rect> rect_of(const Object& o);

private:
    struct Pointer {
        Ref<Object> hit;
        Ref<Button> button;
        Ref<Slider> slider;
        Ref<PointerEvents> events;
        Ref<ScrollRect> scroll;
        Vec2 start;
        bool dragging = false;
        bool click_ok = true;
        // A quick tap's lift came with its press: whether it lifted over the button, judged
        // when it happened rather than a frame later, after the button may have moved.
        std::optional<bool> released_over;
    };
    bool over_button(const Runtime& rt, const Button& b, Vec2 p) const;
    void begin(Runtime& rt, const Input& input, const Touch& t);
    void move(Runtime& rt, Pointer& p, const Touch& t);
    void end(Runtime& rt, Pointer& p, const Touch& t);
    // Canvases' objects in drawing order.
    std::vector<Object*> canvases(const Runtime& rt) const;

    std::map<int, Pointer> pointers_;  // by finger id
    Overlay overlay_;
    const Input* input_of(const Runtime& rt);  // the runtime's Input module, looked up once
    const Runtime* input_runtime_ = nullptr;
    const Input* input_ = nullptr;
};

// Adds Input (unless present) and UiSystem to the runtime and the texture loader to its assets.
UiSystem& install_ui(Runtime& rt);

}  // namespace td
