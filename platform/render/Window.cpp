/*
 * Opens one SDL window with an OpenGL context and turns SDL's event queue into WindowEvents.
 * Window is a thin shell over Impl, which owns the SDL handles, so open() can return at any failed
 * step and leave the cleanup to Impl's destructor. The other methods count on open() having
 * succeeded and use the window without a test. poll() does the translating: it drops what has no
 * WindowEvent, turns positions into drawable pixels with y upwards, and keeps the set of open
 * gamepads in step with plugging and unplugging.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace td {
namespace {

// SDL's spelling loses its spaces, so "Left Shift" becomes "LeftShift". The name follows the
// keyboard layout, as it comes from the keycode and not the scancode; a key SDL has no name for
// gives an empty string.
std::string key_name(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

// The result is a string literal, never null and not to be freed. Buttons without a case share
// "Other" and cannot be told apart by the receiver.
const char* button_name(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "A";
        case SDL_CONTROLLER_BUTTON_B:
            return "B";
        case SDL_CONTROLLER_BUTTON_X:
            return "X";
        case SDL_CONTROLLER_BUTTON_Y:
            return "Y";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Back";
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return "Guide";
        case SDL_CONTROLLER_BUTTON_START:
            return "Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "LeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "RightStick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "LeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "RightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "DPadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "DPadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "DPadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "DPadRight";
        default:
            return "Other";
    }
}

const char* axis_name(int axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return "LeftX";
        case SDL_CONTROLLER_AXIS_LEFTY:
            return "LeftY";
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return "RightX";
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return "RightY";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return "LeftTrigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return "RightTrigger";
        default:
            return "Other";
    }
}

}  // namespace

// Null pointers and a zero mask mean "not acquired", which lets the destructor clean up after an
// open() that stopped halfway.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Uint32 subsystems = 0;
    std::map<SDL_JoystickID, SDL_GameController*> pads;

    // The order counts: pads close while the controller subsystem still runs, the context goes
    // before the window it was made for, and the subsystems quit last because the calls above need
    // them.
    ~Impl() {
        for (auto& [id, pad] : pads)
            SDL_GameControllerClose(pad);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (subsystems) SDL_QuitSubSystem(subsystems);
    }

    // Window coordinates (points) to drawable pixels from the lower left.
    void to_pixels(float wx, float wy, float& px, float& py) const {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        const float sx = float(dw) / float(std::max(ww, 1)),
                    sy = float(dh) / float(std::max(wh, 1));
        px = wx * sx;
        // Turns y round, counting from the last pixel row. A 1280 × 720 window with a 2560 × 1440
        // drawable has a scale of 2, so wy = 50 gives 1440 - 1 - 100 = 1339; at scale 1 the bottom
        // row, wy = 719 of 720, gives 0.
        py = float(dh) - 1.0f - wy * sy;
    }
    void drawable(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->subsystems = SDL_INIT_VIDEO;
    // Gamepads are optional: a machine without the subsystem still gets a window.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        impl->subsystems |= SDL_INIT_GAMECONTROLLER;

#ifdef __EMSCRIPTEN__
    // In the browser: OpenGL ES 3.0, which is WebGL2, on the page's canvas. SDL sends its
    // touches as finger events; the page keeps the browser from making mouse clicks of them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL uses these attributes when it creates the window and context, so they have to be set
    // before both. The sizes are minimums; the driver may give more.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    o.width, o.height, flags);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
#ifdef __EMSCRIPTEN__
        error = std::string("this browser gives no WebGL2 context: ") + SDL_GetError();
#else
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
#endif
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    SDL_GL_SetSwapInterval(0);  // the game loop paces frames itself
    std::unique_ptr<Window> w(new Window(std::move(impl)));
    w->fullscreen_ = o.fullscreen;
    return w;
}

void Window::swap() {
    SDL_GL_SwapWindow(impl_->window);
}

void Window::drawable_size(int& width, int& height) const {
    impl_->drawable(width, height);
}

void Window::set_fullscreen(bool on) {
    // fullscreen_ changes only when SDL reports success, so after a refusal toggle_fullscreen()
    // tries the same switch again.
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    }
}

void Window::set_screen_saver(bool allowed) {
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void Window::set_vsync(bool on) {
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

int Window::refresh_rate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    // The order of the tests guards mode, which holds nothing until SDL has filled it. A refresh
    // rate of 0 means SDL does not know it, and ends in the 60 below.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void Window::poll(std::vector<WindowEvent>& out) {
    SDL_Event e;
    int dw = 1, dh = 1;
    // Finger positions arrive as fractions of the window and need the drawable size. It is read
    // once per call and renewed by a resize in the loop, so later fingers in the same batch use
    // the new size.
    impl_->drawable(dw, dh);
    while (SDL_PollEvent(&e)) {
        WindowEvent ev;
        // Inside the switch, break leads to the push_back() at the end and continue drops the
        // event, so a new case has to end in one or the other.
        switch (e.type) {
            case SDL_QUIT:
                ev.type = WindowEventType::Quit;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN ||  // the browser's tab went away
                    e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // One minimising may bring several of these SDL events, so receivers must
                    // accept repeated Suspends. Focus gained and restored are dropped below, so no
                    // event marks the end of a suspension.
                    ev.type = WindowEventType::Suspend;
                    break;
                }
                if (e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) continue;
                ev.type = WindowEventType::Resize;
                impl_->drawable(ev.width, ev.height);
                dw = ev.width;
                dh = ev.height;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                ev.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
                ev.key = key_name(e.key.keysym.sym);
                ev.repeat = e.key.repeat != 0;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches come separately as finger events; skip SDL's mouse copies of them.
                if (e.button.which == SDL_TOUCH_MOUSEID) continue;
                ev.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseDown
                                                        : WindowEventType::MouseUp;
                ev.button = e.button.button;
                impl_->to_pixels(float(e.button.x), float(e.button.y), ev.x, ev.y);
                break;
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
                ev.type = WindowEventType::MouseMove;
                impl_->to_pixels(float(e.motion.x), float(e.motion.y), ev.x, ev.y);
                float px = 0, py = 0;
                // Converts the previous position as well and subtracts, so the constant part of
                // to_pixels() cancels and dy comes out positive upwards: at scale 2, xrel = 3 and
                // yrel = 4 give dx = 6 and dy = -8.
                impl_->to_pixels(float(e.motion.x - e.motion.xrel),
                                 float(e.motion.y - e.motion.yrel), px, py);
                ev.dx = ev.x - px;
                ev.dy = ev.y - py;
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) continue;
                ev.type = WindowEventType::Wheel;
                // SDL marks a wheel set to natural scrolling as flipped and delivers its values
                // with the opposite sign; the factor turns them back.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                ev.dx = e.wheel.preciseX * flip;
                ev.dy = e.wheel.preciseY * flip;
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                ev.type = e.type == SDL_FINGERDOWN ? WindowEventType::FingerDown
                          : e.type == SDL_FINGERUP ? WindowEventType::FingerUp
                                                   : WindowEventType::FingerMove;
                ev.finger = int64_t(e.tfinger.fingerId);
                ev.x = e.tfinger.x * float(dw);
                // SDL's fractions run from the top: y = 0.25 on a drawable 720 high gives 540.
                ev.y = (1.0f - e.tfinger.y) * float(dh);
                ev.dx = e.tfinger.dx * float(dw);
                ev.dy = -e.tfinger.dy * float(dh);
                break;
            case SDL_CONTROLLERDEVICEADDED: {
                // In this event "which" is a device index, which shifts as pads come and go; in
                // the removal and input events it is the instance id. That is why the id is looked
                // up before the pad is stored under it.
                SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
                if (!pad) continue;
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // SDL counts how often a pad is opened, so closing the second handle leaves the
                // one in pads usable.
                if (impl_->pads.count(id)) {
                    SDL_GameControllerClose(pad);  // already open: SDL reports some pads twice
                    continue;
                }
                impl_->pads[id] = pad;
                ev.type = WindowEventType::GamepadAdded;
                ev.device = int(id);
                break;
            }
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = impl_->pads.find(e.cdevice.which);
                // A pad that could not be opened was not reported as added, so its removal stays
                // silent too.
                if (it == impl_->pads.end()) continue;
                SDL_GameControllerClose(it->second);
                impl_->pads.erase(it);
                ev.type = WindowEventType::GamepadRemoved;
                ev.device = e.cdevice.which;
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                ev.type = WindowEventType::GamepadAxis;
                ev.device = e.caxis.which;
                ev.key = axis_name(e.caxis.axis);
                // The raw range is lopsided, -32768 to 32767: the lowest value divides to about
                // -1.00003, which the clamp brings to -1.
                const float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
                const bool stick_y = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ||
                                     e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY;
                ev.value = stick_y ? -v : v;  // SDL's y grows downwards
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                ev.type = e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEventType::GamepadButtonDown
                                                             : WindowEventType::GamepadButtonUp;
                ev.device = e.cbutton.which;
                ev.key = button_name(e.cbutton.button);
                break;
            default:
                continue;
        }
        out.push_back(std::move(ev));
    }
}

}  // namespace td
