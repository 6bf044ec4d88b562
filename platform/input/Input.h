#pragma once
// The frame's input: touches, mouse, keys, axes and the accelerometer. Backends (the desktop
// program, the script player, tests) feed events at any time; input_phase applies them at the
// start of the next frame, so every behaviour of a frame sees the same state.
//
// A press and its release never land in the same frame: an event for a finger, key or button
// that already changed this frame waits for the next frame, so a quick tap is seen as Began and
// then Ended.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/math/Vec.h"

namespace td {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

const char* touch_phase_name(TouchPhase p);

struct Touch {
    int finger_id = 0;
    Vec2 position;  // pixels from the lower-left corner
    Vec2 delta;     // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tap_count = 1;
    Vec2 start_position;  // where the finger went down
};

class Input : public Module {
public:
    // Tap counting: a touch that begins within this time and distance of the previous touch's
    // end counts one more tap.
    static constexpr double kTapTime = 0.3;
    static constexpr float kTapDistance = 30.0f;

    void input_phase(Runtime& rt) override { advance(rt.time().real_time); }

    // Applies the queued events for a new frame at real time `now` (seconds).
    void advance(double now);

    // ---- feeding (backends) ----
    // Marks the start of a backend's batch for the coming frame. Events are queued either way;
    // kept so that backends read the same as the frame they feed.
    void begin_frame() {}
    void press_finger(int id, Vec2 pos);
    void move_finger(int id, Vec2 pos);
    void release_finger(int id);
    void cancel_finger(int id);
    // Key names as the desktop backend names them ("Escape", "Space", "Left", "A"); compared
    // without regard to case.
    void key_event(std::string_view name, bool down);
    void wheel(float delta);
    void set_acceleration(Vec3 v);
    // Button 0 left, 1 right, 2 middle.
    void mouse_button(int button, bool down, Vec2 pos);
    void mouse_move(Vec2 pos);
    // An analogue axis from a gamepad ("Horizontal", "Vertical"), -1..1; combined with the keys.
    void set_axis(std::string_view name, float value);

    // ---- reading (game and UI) ----
    const std::vector<Touch>& touches() const { return touches_; }
    int touch_count() const { return int(touches_.size()); }
    const Touch* touch(int finger_id) const;
    // A finger that is down but whose lift already came in, held back for the next frame (a
    // quick tap): where it lifts. UiSystem judges such a release against this frame's layout,
    // the one on screen when the player lifted. Nothing while the finger is still down, or
    // when it is cancelled instead.
    std::optional<Vec2> queued_release(int finger_id) const;

    bool mouse_button_down(int button) const;  // went down this frame
    bool mouse_button_held(int button) const;
    bool mouse_button_up(int button) const;  // went up this frame
    Vec2 mouse_position() const { return mouse_position_; }
    float wheel_delta() const { return wheel_; }

    bool key_down(std::string_view name) const;  // went down this frame
    bool key(std::string_view name) const;       // held
    bool key_up(std::string_view name) const;    // went up this frame
    bool any_key() const { return !keys_held_.empty(); }

    // "Mouse ScrollWheel" (this frame's wheel), "Horizontal" and "Vertical" (-1..1 from the
    // arrow keys, WASD and the gamepad); 0 for any other name.
    float axis(std::string_view name) const;

    // The accelerometer in g; a phone lying flat on its back reads (0, 0, -1).
    Vec3 acceleration() const { return acceleration_; }

    int64_t frames() const { return frames_; }

    // One raw event as a backend fed it (for recording replays).
    struct Event {
        enum class Kind { Press, Move, Release, Cancel, Key, Wheel, Accel, Mouse, MouseMove, Axis };
        Kind kind{};
        int id = 0;  // finger or mouse button
        Vec2 pos{};
        bool down = false;
        std::string name{};
        float value = 0;
        Vec3 v3{};
    };
    // Sees every raw event when it is fed, before it takes effect (the replay recorder).
    std::function<void(const Event&)> observer;

private:
    void push(Event e);
    void apply(const Event& e, double now, std::vector<Event>& later,
               std::set<std::string>& changed);
    Touch* find_touch(int id);

    std::vector<Event> queue_;
    std::vector<Touch> touches_;
    std::unordered_map<int, size_t> touch_index_;            // finger id -> index in touches_
    std::set<std::string> keys_held_, keys_down_, keys_up_;  // lower-case names
    bool mouse_held_[3] = {false, false, false};
    bool mouse_down_[3] = {false, false, false};
    bool mouse_up_[3] = {false, false, false};
    Vec2 mouse_position_;
    float wheel_ = 0;
    Vec3 acceleration_{0, 0, -1};
    std::map<std::string, float> pad_axes_;
    // The last touch that ended, for tap counting.
    bool have_last_end_ = false;
    double last_end_time_ = 0;
    Vec2 last_end_position_;
    int last_tap_count_ = 0;
    int64_t frames_ = 0;
};

}  // namespace td
