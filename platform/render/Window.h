// The window with its OpenGL 3.3 core context (SDL2); in the browser, the page's canvas with
// WebGL2. It turns SDL's events into WindowEvents; the renderer draws into its context and
// knows nothing about SDL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/WindowEvent.h"

namespace td {

struct WindowOptions {
    std::string title = "Touchdown";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool hidden = false;  // for screenshots and tests: draw offscreen, show nothing
    bool fullscreen = false;
    bool high_dpi = true;
};

class Window {
public:
    // Nullptr with the reason in error when there is no display or no GL 3.3 context.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void swap();
    // Size in pixels, which is more than the window size on high-DPI screens.
    void drawable_size(int& width, int& height) const;
    void set_fullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void toggle_fullscreen() { set_fullscreen(!fullscreen_); }
    // Lets the screen saver and display sleep run, or keeps the screen awake.
    void set_screen_saver(bool allowed);
    // Waits for the display's refresh on swap (when the driver can).
    void set_vsync(bool on);
    // The refresh rate of the window's display in Hz (60 when unknown).
    int refresh_rate() const;
    // Appends the events that arrived since the last call.
    void poll(std::vector<WindowEvent>& out);

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    bool fullscreen_ = false;
};

}  // namespace td
