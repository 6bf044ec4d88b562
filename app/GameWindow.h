#pragma once
// A window with the game's renderer in it, as the game, the screenshot, the replay viewer and
// the video open one.
#include <memory>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace td {

struct Options;

struct GameWindow {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

// Opens the window and starts its renderer with the assets' default font; `offscreen` draws
// into a framebuffer of the frame's size (screenshots, video). "" or what went wrong: the
// window's reason followed by `no_window_hint`, or the renderer's.
std::string open_game_window(const WindowOptions& wo, const Options& opt, bool offscreen,
                             const std::string& no_window_hint, GameWindow& out);

}  // namespace td
