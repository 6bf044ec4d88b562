#pragma once
// A hidden window of a fixed size with an offscreen GL renderer in it, for tests and benchmarks
// that draw real frames. Both need a display: run them under xvfb-run.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace td::testing {

inline bool has_display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Nullptr with the reason in `error` where there is no display or no GL context.
inline std::unique_ptr<Window> open_hidden_window(
    int width, int height, std::string& error, const std::string& title = WindowOptions{}.title) {
    WindowOptions o;
    o.title = title;
    o.width = width;
    o.height = height;
    o.resizable = false;
    o.hidden = true;
    return Window::open(o, error);
}

// A GL renderer for the current window's context that draws into a framebuffer of the frame's
// size; nullptr with the reason in `error` where it does not start.
inline std::unique_ptr<Renderer> offscreen_renderer(std::string& error,
                                                    const std::string& default_font = {}) {
    auto renderer = make_gl_renderer();
    RendererOptions ro;
    ro.offscreen = true;
    ro.default_font = default_font;
    if (!renderer->init(ro, error)) return nullptr;
    return renderer;
}

}  // namespace td::testing
