#include "platform/ui/Overlay.h"

#include "platform/input/Input.h"

namespace td {

void Overlay::begin(int w, int h, const Input* input) {
    width_ = w;
    height_ = h;
    input_ = input;
    // Last frame's commands keep their text buffers for this frame's; when the spares are used
    // up, as when every frame draws the same, the two lists just trade places.
    for (auto& c : commands_)
        c.texture.reset();  // keeps no texture alive
    if (spare_.empty()) {
        spare_.swap(commands_);
    } else {
        for (auto& c : commands_)
            spare_.push_back(std::move(c));
        commands_.clear();
    }
    rotation_ = 0;
    pivot_ = {};
    origin_ = {};
    color = Color::white();
}

OverlayCommand& Overlay::add(OverlayCommand::Kind k, Rect r, std::string_view text) {
    if (spare_.empty()) {
        commands_.emplace_back();
    } else {
        commands_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    // Every field is set (a spare holds no texture), the text into the buffer it has.
    OverlayCommand& c = commands_.back();
    c.kind = k;
    c.rect = placed(r);
    c.text.assign(text);
    c.color = color;
    c.rotation = rotation_;
    c.pivot = pivot_;
    c.pressed = false;
    return c;
}

void Overlay::box(Rect r, const std::string& text) {
    add(OverlayCommand::Kind::Box, r, text);
}

void Overlay::label(Rect r, const std::string& text) {
    add(OverlayCommand::Kind::Label, r, text);
}

bool Overlay::button(Rect r, const std::string& text) {
    OverlayCommand& c = add(OverlayCommand::Kind::Button, r, text);
    if (!input_) return false;
    const Rect area = c.rect;
    bool clicked = false;
    for (const Touch& t : input_->touches()) {
        const bool began_in = area.contains(to_top_left(t.start_position));
        const bool now_in = area.contains(to_top_left(t.position));
        if (began_in && now_in && t.phase == TouchPhase::Ended) clicked = true;
        if (began_in && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled)
            c.pressed = true;
    }
    if (area.contains(to_top_left(input_->mouse_position()))) {
        if (input_->mouse_button_up(0)) clicked = true;
        if (input_->mouse_button_held(0)) c.pressed = true;
    }
    return clicked;
}

void Overlay::window(int id, Rect r, const std::string& title,
                     const std::function<void(Overlay&)>& contents) {
    (void)id;  // windows are not dragged, so the id only names them
    add(OverlayCommand::Kind::Window, r, title);
    if (!contents) return;
    const Vec2 saved = origin_;
    origin_ = {origin_.x + r.x, origin_.y + r.y};
    contents(*this);
    origin_ = saved;
}

void Overlay::texture(Rect r, const std::shared_ptr<Texture>& tex) {
    if (!tex) return;
    add(OverlayCommand::Kind::Texture, r, {}).texture = tex;
}

void Overlay::set_rotation(float degrees, Vec2 pivot) {
    rotation_ = degrees;
    pivot_ = {pivot.x + origin_.x, pivot.y + origin_.y};
}

void Overlay::reset_rotation() {
    rotation_ = 0;
    pivot_ = {};
}

}  // namespace td
