#pragma once
// Keyboard and gamepad on the touch controls. A key never calls game code: it puts a virtual
// finger on the on-screen control a player would touch, so it acts only on a control that is
// shown, exactly as a finger would.
//   arrows / WASD, left stick     the joystick handle: a finger pressed on it and moved
//                                 towards the edge of its travel
//   Page Up/Down, R/F, triggers   the throttle slider: a finger dragging it, full travel in
//                                 1.5 s while held; a short press moves it one step
//   G / A gear, B / B boost, Space / X hold, C / Y camera, P pause: a finger on the
//                                 control's centre while the key is held
// Escape, and the pad's Start and Back, are the back key (Input key "Escape"); the program
// forwards them. Usable without a window: tests feed keys and call update().
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/math/Vec.h"

namespace td {

class Runtime;
class Input;
class Object;

// Where the controls are (absolute scene paths), from assets/controls.json.
struct ControlPaths {
    std::string joystick = "/HUD/Joystick";
    std::string throttle = "/HUD/GamePlay/Throttle";
    std::string gear = "/HUD/GamePlay/GearHolder/Gear";
    std::string boost = "/HUD/GamePlay/BoostHolder/Boost";
    std::string hold = "/HUD/GamePlay/Hold";
    std::string camera = "/HUD/GamePlay/Camera";
    std::string pause = "/HUD/GamePlay/Pause";
    float throttle_step = 0.1f;  // a key press moves the throttle at least this share of its range
    float joystick_travel = 0.5f;  // the handle's travel as a share of its size (full stick)
};

// Reads the file; keys it leaves out keep their defaults. False with "file: key: what is
// wrong" in error.
bool load_control_paths(const std::filesystem::path& file, ControlPaths& out, std::string& error);

class Controls {
public:
    static constexpr int kJoystickFinger = 1000;
    static constexpr int kThrottleFinger = 1001;
    static constexpr int kFirstButtonFinger = 1002;  // gear, boost, hold, camera, pause

    explicit Controls(ControlPaths paths = {}) : paths_(std::move(paths)) {}

    // A key that drives a control (any case).
    static bool is_control_key(const std::string& name);

    // Desktop events. Key names as the window gives them ("Left", "W", "PageUp", "Space").
    // True when the key drives a control.
    bool key(const std::string& name, bool down, bool repeat = false);
    void gamepad_axis(const std::string& axis, float value);  // "LeftX", "LeftY", triggers
    void gamepad_button(const std::string& button, bool down);

    // Once per frame before the game steps: moves the virtual fingers (dt in real seconds).
    void update(Runtime& rt, Input& input, float dt);
    // Lifts every virtual finger (focus lost, pause of the program).
    void release_all(Input& input);

    const ControlPaths& paths() const { return paths_; }
    bool finger_down(int id) const;

private:
    enum Button { Gear, Boost, Hold, CameraButton, Pause, kButtons };
    const std::string& button_path(int b) const;
    Object* shown_control(Runtime& rt, const std::string& path) const;
    void update_joystick(Runtime& rt, Input& input, float dt);
    void update_throttle(Runtime& rt, Input& input, float dt);
    void update_buttons(Runtime& rt, Input& input);

    ControlPaths paths_;
    std::set<std::string> held_;  // lower-case key names of held direction keys
    Vec2 stick_;                  // the pad's left stick, y up
    float trigger_up_ = 0, trigger_down_ = 0;
    std::set<std::string> thr_keys_;  // lower-case names of held throttle keys
    float thr_owed_ = 0;  // what the last press is still owed of its first step (signed share)

    // Joystick finger.
    bool joy_down_ = false;
    Vec2 joy_centre_;  // where it went down: the handle's centre at rest
    Vec2 joy_offset_;  // current offset from there, pixels
    // Throttle finger.
    bool thr_down_ = false;
    float thr_value_ = 0;
    float thr_idle_ = 0;  // seconds without a step
    // Buttons: the sources holding each (keys and pad buttons), and whether its finger is down.
    std::set<std::string> button_sources_[kButtons];
    bool button_down_[kButtons] = {};
    bool button_missed_[kButtons] = {};  // held while the control was hidden
    bool button_tapped_[kButtons] = {};  // pressed since the last frame, even if released
};

}  // namespace td
