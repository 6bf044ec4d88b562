#pragma once
// The immediate-mode overlay that behaviours draw from their overlay(Overlay&) hook: boxes,
// labels, buttons, windows and textures in pixels from the TOP-LEFT corner of the screen.
// It records commands; the renderer draws them after the UI. A rotation set with set_rotation
// applies to every following call until reset_rotation (positive degrees turn clockwise on the
// screen, as y grows downwards here).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"
#include "platform/ui/Texture.h"

namespace td {

class Input;

struct OverlayCommand {
    enum class Kind { Box, Label, Button, Window, Texture };
    Kind kind = Kind::Box;
    Rect rect;  // top-left origin, pixels, window offsets applied
    std::string text;
    std::shared_ptr<Texture> texture;
    Color color = Color::white();  // tint (the overlay's colour when recorded)
    float rotation = 0;            // degrees, clockwise on screen, about pivot
    Vec2 pivot;                    // top-left origin, pixels
    bool pressed = false;          // buttons: a finger or the mouse is held on it
};

class Overlay {
public:
    // Starts a frame: clears the commands. Input (may be null) answers the buttons.
    void begin(int screen_width, int screen_height, const Input* input);

    void box(Rect r, const std::string& text = "");
    void label(Rect r, const std::string& text);
    // True when a press that began on the button was released on it this frame.
    bool button(Rect r, const std::string& text);
    // A window frame with a title; `contents` draws inside it, in coordinates from its corner.
    void window(int id, Rect r, const std::string& title,
                const std::function<void(Overlay&)>& contents = {});
    void texture(Rect r, const std::shared_ptr<Texture>& tex);

    void set_rotation(float degrees, Vec2 pivot);
    void reset_rotation();
    Color color = Color::white();  // tint for the following calls

    int screen_width() const { return width_; }
    int screen_height() const { return height_; }
    const std::vector<OverlayCommand>& commands() const { return commands_; }

private:
    OverlayCommand& add(OverlayCommand::Kind k, Rect r, std::string_view text);
    Rect placed(Rect r) const { return {r.x + origin_.x, r.y + origin_.y, r.width, r.height}; }
    Vec2 to_top_left(Vec2 lower_left) const {
        return {lower_left.x, float(height_) - lower_left.y};
    }

    int width_ = 1280, height_ = 720;
    const Input* input_ = nullptr;
    std::vector<OverlayCommand> commands_;
    std::vector<OverlayCommand> spare_;  // earlier frames' commands, reused
    float rotation_ = 0;
    Vec2 pivot_;
    Vec2 origin_;  // inside a window
};

}  // namespace td
