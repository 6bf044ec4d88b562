// What the window reports, in our own terms: positions in pixels from the lower-left corner
// of the drawable, key and button names as text. Input backends build on these.
#pragma once

#include <cstdint>
#include <string>

namespace td {

enum class WindowEventType {
    Quit,
    Resize,   // width, height: the new drawable size in pixels
    KeyDown,  // key; repeat is set for auto-repeats
    KeyUp,
    MouseDown,  // button (1 left, 2 middle, 3 right), x, y
    MouseUp,
    MouseMove,   // x, y, dx, dy (dy positive upwards)
    Wheel,       // dx, dy in notches (dy positive away from the user)
    FingerDown,  // finger, x, y
    FingerMove,  // finger, x, y, dx, dy
    FingerUp,
    GamepadAdded,  // device
    GamepadRemoved,
    GamepadAxis,        // device, key ("LeftX", "LeftY", "RightX", "RightY", "LeftTrigger",
                        // "RightTrigger"), value: sticks -1..1 with y positive up, triggers 0..1
    GamepadButtonDown,  // device, key ("A", "B", "X", "Y", "Start", "Back", "LeftShoulder",
                        // "RightShoulder", "DPadUp", ...)
    GamepadButtonUp,
    Suspend,  // the window was minimised or lost the focus: the phone's "paused"
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Quit;
    // Key names are SDL's without spaces: "Escape", "Space", "Left", "A", "PageUp", "F11",
    // "Return", "LeftShift".
    std::string key;
    bool repeat = false;
    int button = 0;
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    int64_t finger = 0;
    int device = 0;
    float value = 0;
    int width = 0, height = 0;
};

}  // namespace td
