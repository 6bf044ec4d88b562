/*
 * Goes in a fixed order, window, then renderer object, then its init, and returns at the first
 * failure; if init fails, `out` still holds both the window and the renderer.
 */
#include "app/GameWindow.h"

#include "app/Session.h"

namespace td {

std::string open_game_window(const WindowOptions& wo, const Options& opt, bool offscreen,
                             const std::string& no_window_hint, GameWindow& out) {
    std::string error;
    out.window = Window::open(wo, error);
    if (!out.window) return error + no_window_hint;
    out.renderer = make_gl_renderer();
    RendererOptions ro;
    ro.offscreen = offscreen;
    ro.default_font = (assets_of(opt) / "fonts" / "DejaVuSans.ttf").string();
    if (!out.renderer->init(ro, error)) return error;
    return "";
}

}  // namespace td
