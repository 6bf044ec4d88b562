/*
 * Key, stick, trigger and pad button events only change stored state here; update() turns that
 * state into presses, moves and releases of virtual fingers on Input. It runs once a frame and
 * looks each wanted control up by its scene path, so a hidden or removed one gets no finger, and
 * one already down is lifted. Joystick, throttle and buttons keep separate state and separate
 * finger ids, so they can act at the same time. release_all() lifts the fingers and forgets the
 * input behind them. load_control_paths() reads the paths and step sizes from a JSON file.
 */
#include "app/Controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Object.h"
#include "platform/core/ReadFile.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace td {

namespace {

// Compared with the length of both axes together: 0.12 on each gives about 0.17 and counts as a
// push, though neither axis would pass alone.
constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerDeadZone = 0.05f;
// Keys push the handle to the edge over this long, as a thumb would, not in one jump.
constexpr float kKeyRampSeconds = 0.12f;
// A full trigger, or a held throttle key, moves the throttle over its whole range in this long.
constexpr float kTriggerFullRangeSeconds = 1.5f;
// The throttle finger lifts after this long without a step.
constexpr float kThrottleLiftSeconds = 0.3f;

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte can
    // be.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Stops at the first file or syntax problem, but gathers the problems of all keys into one
// message, a line for each. On failure out is left as it was; keys the file omits keep whatever
// out held on entry.
bool load_control_paths(const std::filesystem::path& file, ControlPaths& out, std::string& error) {
    const std::string name = file.string();
    // Inside its folder (assets/) even through links, and read as any asset is.
    std::string why;
    if (!Assets(file.parent_path()).file(file.filename().string(), &why)) {
        error = name + ": " + why;
        return false;
    }
    std::string text;
    if (std::string e = read_regular_file(file, text, kMaxSettingsFileBytes); !e.empty()) {
        error = name + ": " + e;
        return false;
    }
    nlohmann::json j;
    if (std::string e = parse_json(text, name, j); !e.empty()) {
        error = e;
        return false;
    }
    if (!j.is_object()) {
        error = name + ": not a JSON object";
        return false;
    }
    // Values go into a copy first, so a file with one bad key does not leave out half changed.
    ControlPaths p = out;
    // The pointers lead into p, so storing through a map entry fills the copy. A new setting needs
    // an entry here or its key is reported as unknown.
    std::map<std::string, std::string*> paths = {
        {"joystick", &p.joystick}, {"throttle", &p.throttle}, {"gear", &p.gear},
        {"boost", &p.boost},       {"hold", &p.hold},         {"camera", &p.camera},
        {"pause", &p.pause}};
    std::map<std::string, float*> numbers = {{"throttle_step", &p.throttle_step},
                                             {"joystick_travel", &p.joystick_travel}};
    std::string problems;
    auto problem = [&](const std::string& key, const std::string& what) {
        problems += (problems.empty() ? "" : "\n") + name + ": " + key + ": " + what;
    };
    for (auto& [key, value] : j.items()) {
        if (auto it = paths.find(key); it != paths.end()) {
            // The order of the tests matters: get<std::string>() throws on another JSON type, and
            // [0] is looked at once the string is known not to be empty. "HUD/Joystick" is refused
            // for its missing slash.
            if (!value.is_string() || value.get<std::string>().empty() ||
                value.get<std::string>()[0] != '/')
                problem(key, "expected an absolute object path such as \"/HUD/Joystick\"");
            else
                *it->second = value.get<std::string>();
        } else if (auto nt = numbers.find(key); nt != numbers.end()) {
            // The type is tested first because get<float>() throws on a string or an object. 0 is
            // refused, 1 is accepted.
            if (!value.is_number() || value.get<float>() <= 0 || value.get<float>() > 1)
                problem(key, "expected a number above 0 and at most 1");
            else
                *nt->second = value.get<float>();
        } else {
            problem(key, "unknown key");
        }
    }
    if (!problems.empty()) {
        error = problems;
        return false;
    }
    out = p;
    return true;
}

// ---- events -------------------------------------------------------------------------------

namespace {
const std::set<std::string> kDirections = {"left", "right", "up", "down", "a", "d", "w", "s"};
const std::set<std::string> kThrottleKeys = {"pageup", "r", "pagedown", "f"};
const std::map<std::string, int> kButtonKeys = {
    {"g", 0}, {"b", 1}, {"space", 2}, {"c", 3}, {"p", 4}};  // in the order of Button
}  // namespace

bool Controls::is_control_key(const std::string& name) {
    const std::string k = lower(name);
    return kDirections.count(k) || kThrottleKeys.count(k) || kButtonKeys.count(k);
}

bool Controls::key(const std::string& name, bool down, bool repeat) {
    const std::string k = lower(name);
    // A set makes repeated downs harmless: inserting a held key again changes nothing, so repeat
    // needs no test here.
    if (kDirections.count(k)) {
        if (down)
            held_.insert(k);
        else
            held_.erase(k);
        return true;
    }
    if (kThrottleKeys.count(k)) {
        // The system's key repeat says nothing a held key does not say already.
        if (repeat) return true;
        // With a step of 0.1, pressing R twice before a frame runs owes 0.2; pressing F then drops
        // that rest and owes -0.1. A second down of a key already in thr_keys_ adds nothing.
        const float sign = (k == "pageup" || k == "r") ? 1.0f : -1.0f;
        if (down) {
            // A press moves the throttle at least one step, however short.
            // Presses quicker than a step add up rather than cut each other short.
            if (thr_keys_.insert(k).second)
                thr_owed_ = (thr_owed_ * sign > 0 ? thr_owed_ : 0) + sign * paths_.throttle_step;
        } else {
            // The debt stays in thr_owed_ on release; update_throttle() pays it out on the next
            // frame.
            thr_keys_.erase(k);
        }
        return true;
    }
    if (auto it = kButtonKeys.find(k); it != kButtonKeys.end()) {
        if (repeat) return true;
        if (down) {
            // The prefix keeps keys and pad buttons apart in one set. With G and the pad's A both
            // held, letting go of one leaves the other in the set and the finger stays down.
            button_sources_[it->second].insert("key:" + k);
            button_tapped_[it->second] = true;
        } else {
            button_sources_[it->second].erase("key:" + k);
        }
        return true;
    }
    return false;
}

// Stores the latest value until the next event for that axis; update() reads it every frame, so a
// stick held still keeps working without new events. Other axis names are ignored.
void Controls::gamepad_axis(const std::string& axis, float value) {
    if (axis == "LeftX") stick_.x = value;
    if (axis == "LeftY") stick_.y = value;
    if (axis == "RightTrigger") trigger_up_ = value;
    if (axis == "LeftTrigger") trigger_down_ = value;
}

void Controls::gamepad_button(const std::string& button, bool down) {
    static const std::map<std::string, int> kPad = {
        {"A", Gear}, {"B", Boost}, {"X", Hold}, {"Y", CameraButton}};
    auto it = kPad.find(button);
    if (it == kPad.end()) return;
    if (down) {
        button_sources_[it->second].insert("pad:" + button);
        button_tapped_[it->second] = true;
    } else {
        button_sources_[it->second].erase("pad:" + button);
    }
}

// ---- fingers ------------------------------------------------------------------------------

const std::string& Controls::button_path(int b) const {
    // Any number not listed gets the pause path, so a button added to the enum needs a case of its
    // own here.
    switch (b) {
        case Gear:
            return paths_.gear;
        case Boost:
            return paths_.boost;
        case Hold:
            return paths_.hold;
        case CameraButton:
            return paths_.camera;
        default:
            return paths_.pause;
    }
}

// Null when the path finds nothing, the object is not shown, or its removal is pending. The
// callers look it up anew instead of keeping the pointer, so a scene change cannot leave them with
// a stale one.
Object* Controls::shown_control(Runtime& rt, const std::string& path) const {
    Object* o = rt.find_path(path);
    return o && o->shown() && !o->removal_pending() ? o : nullptr;
}

bool Controls::finger_down(int id) const {
    if (id == kJoystickFinger) return joy_down_;
    if (id == kThrottleFinger) return thr_down_;
    // Id 1004 gives 2, the hold button. The range is checked before the array is read, so an
    // unrelated id answers false.
    const int b = id - kFirstButtonFinger;
    return b >= 0 && b < kButtons && button_down_[b];
}

void Controls::update(Runtime& rt, Input& input, float dt) {
    update_joystick(rt, input, dt);
    update_throttle(rt, input, dt);
    update_buttons(rt, input);
}

// Presses the finger on one frame and moves it from the next one on. Opposite keys cancel to 0,
// and a stick outside its dead zone overrides the keys.
void Controls::update_joystick(Runtime& rt, Input& input, float dt) {
    Vec2 keys;
    if (held_.count("left") || held_.count("a")) keys.x -= 1;
    if (held_.count("right") || held_.count("d")) keys.x += 1;
    if (held_.count("down") || held_.count("s")) keys.y -= 1;
    if (held_.count("up") || held_.count("w")) keys.y += 1;
    const bool use_stick = stick_.length() > kStickDeadZone;
    const bool wanted = use_stick || keys.x != 0 || keys.y != 0;

    // With no input wanted, o stays null and the code below lifts the finger, so letting go and a
    // vanished control take the same way out.
    Object* o = wanted ? shown_control(rt, paths_.joystick) : nullptr;
    const ScreenImage* handle = nullptr;
    if (o)
        for (ScreenImage* s : o->get_components<ScreenImage>())
            if (s->is_enabled()) handle = s;
    // An empty rectangle counts as no handle: it has no area to press, and its size scales the
    // offsets below. Of several enabled images, the last one is used.
    if (!handle || handle->pixelInset.width <= 0 || handle->pixelInset.height <= 0) {
        if (joy_down_) input.release_finger(kJoystickFinger);
        joy_down_ = false;
        return;
    }
    const Rect r = handle->pixelInset;
    if (!joy_down_) {
        // Down on the handle as it rests now; later moves are offsets from there.
        joy_centre_ = r.center();
        joy_offset_ = {};
        input.press_finger(kJoystickFinger, joy_centre_);
        joy_down_ = true;
        return;
    }
    Vec2 target;
    // The stick places the handle directly, without a ramp. For a handle 200 pixels wide, a travel
    // of 0.5 and a stick at 0.6, x is 60 pixels. The offset is stored too, so keys that take over
    // ramp on from there.
    if (use_stick) {
        const Vec2 s{clamp(stick_.x, -1.0f, 1.0f), clamp(stick_.y, -1.0f, 1.0f)};
        target = {s.x * r.width * paths_.joystick_travel, s.y * r.height * paths_.joystick_travel};
        joy_offset_ = target;
    } else {
        // A whole handle's size is past the edge of any travel: the handle stops at its edge.
        target = {keys.x * r.width, keys.y * r.height};
        // At 200 pixels wide and 1/60 s a frame, the step is about 28 pixels. Both axes use the
        // width, so they move at the same speed. A negative dt counts as 0, so the handle never
        // runs backwards.
        const float step = r.width / kKeyRampSeconds * std::max(dt, 0.0f);
        joy_offset_ = {move_towards(joy_offset_.x, target.x, step),
                       move_towards(joy_offset_.y, target.y, step)};
    }
    input.move_finger(kJoystickFinger, joy_centre_ + joy_offset_);
}

void Controls::update_throttle(Runtime& rt, Input& input, float dt) {
    // Pressing both triggers equally cancels out. A value past the dead zone counts in full, not
    // from the zone's edge.
    const float trigger = (trigger_up_ > kTriggerDeadZone ? trigger_up_ : 0.0f) -
                          (trigger_down_ > kTriggerDeadZone ? trigger_down_ : 0.0f);
    const float rate = 1 / kTriggerFullRangeSeconds;  // shares of the range per second
    float keys = 0;
    if (thr_keys_.count("pageup") || thr_keys_.count("r")) keys += 1;
    if (thr_keys_.count("pagedown") || thr_keys_.count("f")) keys -= 1;
    // A held key drives the throttle every frame at a steady rate; what a press is still owed
    // of its first step comes after its release.
    float share = keys * rate * std::max(dt, 0.0f);
    // What a held key moves is taken off its debt. At 1/60 s a frame the share is about 0.011, so
    // a 0.1 step pressed for three frames has moved 0.033 and the remaining 0.067 follows in one
    // move after release. A debt of the opposite sign is dropped. With an up and a down key both
    // held, keys is 0 and the debt is paid at once.
    if (keys != 0 && thr_owed_ * keys > 0)
        thr_owed_ =
            thr_owed_ > 0 ? std::max(thr_owed_ - share, 0.0f) : std::min(thr_owed_ - share, 0.0f);
    else if (keys != 0)
        thr_owed_ = 0;
    else
        share = std::exchange(thr_owed_, 0.0f);
    const bool active = share != 0 || trigger != 0;

    Object* o = shown_control(rt, paths_.throttle);
    Slider* slider = nullptr;
    if (o)
        for (Slider* s : o->get_components<Slider>())
            if (s->is_enabled()) slider = s;
    if (!slider) {
        // A key held over a hidden slider owes it nothing once it shows.
        thr_owed_ = 0;
        if (thr_down_) input.release_finger(kThrottleFinger);
        thr_down_ = false;
        return;
    }
    // The finger rests on the slider for a while between steps, so quick taps form one drag
    // instead of a new press each time.
    if (!active) {
        thr_idle_ += dt;
        if (thr_down_ && thr_idle_ >= kThrottleLiftSeconds) {
            input.release_finger(kThrottleFinger);
            thr_down_ = false;
        }
        return;
    }
    thr_idle_ = 0;
    // Negative when the slider's ends are reversed; a positive share then still moves towards
    // maxValue, and the clamp below sorts the two ends first.
    const float range = slider->maxValue - slider->minValue;
    if (!thr_down_) {
        // Read from the slider at the press only. While the finger is down the value is counted
        // here, so a change made to the slider by something else is not picked up until the next
        // press.
        thr_value_ = slider->value;
        input.press_finger(kThrottleFinger, slider->point_for(thr_value_));
        thr_down_ = true;
    }
    thr_value_ += share * range + trigger * range * rate * std::max(dt, 0.0f);
    thr_value_ = clamp(thr_value_, std::min(slider->minValue, slider->maxValue),
                       std::max(slider->minValue, slider->maxValue));
    input.move_finger(kThrottleFinger, slider->point_for(thr_value_));
}

void Controls::update_buttons(Runtime& rt, Input& input) {
    for (int b = 0; b < kButtons; ++b) {
        const int finger = kFirstButtonFinger + b;
        // A press and release within one frame still presses for that frame.
        const bool held = !button_sources_[b].empty() || button_tapped_[b];
        // Cleared after one use: a tap that began and ended before this frame presses now and,
        // with no source left, releases on the next.
        button_tapped_[b] = false;
        if (held && !button_down_[b] && !button_missed_[b]) {
            Object* o = shown_control(rt, button_path(b));
            std::optional<Rect> r = o ? UiSystem::rect_of(*o) : std::nullopt;
            if (!r) {
                // Not shown: the key does nothing, and a control that shows up while the key
                // is still held is not pressed by it (a finger would not be either).
                button_missed_[b] = true;
                continue;
            }
            input.press_finger(finger, r->center());
            button_down_[b] = true;
        } else if (!held) {
            // Letting go also clears the missed mark, so the next press tries the control again.
            if (button_down_[b]) input.release_finger(finger);
            button_down_[b] = false;
            button_missed_[b] = false;
        }
    }
}

// Forgets held input as well as lifting fingers; otherwise the next update() would press again for
// a key whose release never arrived. A direction key still held counts again at its next repeat
// event, while throttle and button keys need a fresh press.
void Controls::release_all(Input& input) {
    if (joy_down_) input.release_finger(kJoystickFinger);
    if (thr_down_) input.release_finger(kThrottleFinger);
    joy_down_ = thr_down_ = false;
    for (int b = 0; b < kButtons; ++b) {
        if (button_down_[b]) input.release_finger(kFirstButtonFinger + b);
        button_down_[b] = false;
        button_missed_[b] = false;
        button_sources_[b].clear();
        button_tapped_[b] = false;
    }
    held_.clear();
    stick_ = {};
    trigger_up_ = trigger_down_ = 0;
    thr_keys_.clear();
    thr_owed_ = 0;
}

}  // namespace td
