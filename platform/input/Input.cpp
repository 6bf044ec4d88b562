/*
 * Queues raw input events and turns them, once per frame, into the touches, keys, buttons and axes
 * that readers see. The feeding calls end in push, which shows the event to the observer and
 * queues it; no touch, key or axis changes until advance runs. advance clears what belonged to the
 * previous frame, then hands the queued events in order to apply, which changes the state or puts
 * an event off to the next frame. Readers see the state left by the last advance; queued_release
 * also looks into the queue.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace td {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast is needed because std::tolower is undefined for a negative value, which a byte
    // above 127 becomes where char is signed.
    for (auto& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Guards the three-element mouse arrays: callers test this before they index, so an unknown button
// reads as not pressed.
bool valid_button(int b) {
    return b >= 0 && b < 3;
}

}  // namespace

const char* touch_phase_name(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Cancelled:
            return "Cancelled";
    }
    return "?";
}

void Input::press_finger(int id, Vec2 pos) {
    push({Event::Kind::Press, id, pos});
}
void Input::move_finger(int id, Vec2 pos) {
    push({Event::Kind::Move, id, pos});
}
void Input::release_finger(int id) {
    push({Event::Kind::Release, id});
}
void Input::cancel_finger(int id) {
    push({Event::Kind::Cancel, id});
}

void Input::key_event(std::string_view name, bool down) {
    push({.kind = Event::Kind::Key, .down = down, .name = lower(name)});
}

void Input::wheel(float delta) {
    push({.kind = Event::Kind::Wheel, .value = delta});
}

void Input::set_acceleration(Vec3 v) {
    push({.kind = Event::Kind::Accel, .v3 = v});
}

void Input::mouse_button(int button, bool down, Vec2 pos) {
    push({.kind = Event::Kind::Mouse, .id = button, .pos = pos, .down = down});
}

void Input::mouse_move(Vec2 pos) {
    push({Event::Kind::MouseMove, 0, pos});
}

void Input::set_axis(std::string_view name, float value) {
    push({.kind = Event::Kind::Axis, .name = lower(name), .value = value});
}

void Input::push(Event e) {
    // The observer goes first because the move below may leave e without its name.
    if (observer) observer(e);
    queue_.push_back(std::move(e));
}

// touch_index_ holds positions in touches_, so the pointer is good only until touches_ grows or
// advance rebuilds the list.
Touch* Input::find_touch(int id) {
    auto it = touch_index_.find(id);
    return it == touch_index_.end() ? nullptr : &touches_[it->second];
}

const Touch* Input::touch(int id) const {
    auto it = touch_index_.find(id);
    return it == touch_index_.end() ? nullptr : &touches_[it->second];
}

std::optional<Vec2> Input::queued_release(int id) const {
    const Touch* t = touch(id);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled) return {};
    Vec2 pos = t->position;
    // Queued moves count up to the lift. A press at (10, 10), a move to (12, 10) and a release fed
    // together leave the last two in the queue, and the answer is (12, 10). Mouse and key events
    // can carry the same id; they fall to the default case.
    for (const Event& e : queue_) {
        if (e.id != id) continue;
        switch (e.kind) {
            case Event::Kind::Move:
                pos = e.pos;
                break;
            case Event::Kind::Release:
                return pos;
            case Event::Kind::Press:
            case Event::Kind::Cancel:
                return {};
            default:
                break;
        }
    }
    return {};
}

void Input::advance(double now) {
    ++frames_;
    // Last frame's ends leave; what stays is stationary until an event moves it.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Cancelled;
                                  }),
                   touches_.end());
    // The erase shifted the remaining touches, so an old index could name another finger's touch
    // or none at all.
    touch_index_.clear();
    for (size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        t.phase = TouchPhase::Stationary;
        t.delta = {};
        touch_index_[t.finger_id] = i;
    }
    keys_down_.clear();
    keys_up_.clear();
    for (int b = 0; b < 3; ++b)
        mouse_down_[b] = mouse_up_[b] = false;
    wheel_ = 0;

    std::vector<Event> events = std::move(queue_);
    queue_.clear();
    std::vector<Event> later;
    std::set<std::string> changed;  // what changed state this frame
    for (auto& e : events)
        apply(e, now, later, changed);
    // What waited becomes the head of the queue, ahead of events fed from now on, so a finger, key
    // or button keeps its order.
    queue_ = std::move(later);
}

void Input::apply(const Event& e, double now, std::vector<Event>& later,
                  std::set<std::string>& changed) {
    // Which thing the event belongs to; once one of its events waits, the rest wait behind it.
    std::string key;
    switch (e.kind) {
        case Event::Kind::Press:
        case Event::Kind::Move:
        case Event::Kind::Release:
        case Event::Kind::Cancel:
            // The letter keeps finger 0 ("f0"), button 0 ("m0") and a key named "0" ("k0") apart
            // in the set.
            key = "f" + std::to_string(e.id);
            break;
        case Event::Kind::Key:
            key = "k" + e.name;
            break;
        case Event::Kind::Mouse:
            key = "m" + std::to_string(e.id);
            break;
        default:
            break;
    }
    // If a released key goes down, up and down in one batch, the first applies now, the second
    // next frame and the third the frame after.
    if (!key.empty() && changed.count(key)) {
        later.push_back(e);
        return;
    }

    switch (e.kind) {
        case Event::Kind::Press: {
            if (Touch* t = find_touch(e.id)) {  // already down: treat as a move
                t->delta += e.pos - t->position;
                t->position = e.pos;
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                break;
            }
            Touch t;
            t.finger_id = e.id;
            t.position = t.start_position = e.pos;
            t.phase = TouchPhase::Began;
            const Vec2 d = e.pos - last_end_position_;
            // now is the frame's time, not the moment of the press. The slack lets a press 0.3 s
            // later count despite rounding: 1.3 - 1.0 is slightly more than 0.3 in doubles. A
            // first tap has count 1, so a second one soon and near enough gets 2.
            if (have_last_end_ && now - last_end_time_ <= kTapTime + 1e-9 &&
                d.length() <= kTapDistance)
                t.tap_count = last_tap_count_ + 1;
            touch_index_[t.finger_id] = touches_.size();
            touches_.push_back(t);
            changed.insert(key);
            break;
        }
        case Event::Kind::Move: {
            Touch* t = find_touch(e.id);
            if (!t) break;
            // Deltas add up, so several moves in one frame yield the whole displacement. A move
            // does not enter changed, which lets a release behind it still apply in this frame.
            t->delta += e.pos - t->position;
            t->position = e.pos;
            t->phase = TouchPhase::Moved;
            break;
        }
        case Event::Kind::Release:
        case Event::Kind::Cancel: {
            Touch* t = find_touch(e.id);
            if (!t) break;
            // The touch stays listed with its final position and this frame's delta until the next
            // advance removes it. A cancelled touch is remembered for tap counting just like a
            // lifted one.
            t->phase = e.kind == Event::Kind::Release ? TouchPhase::Ended : TouchPhase::Cancelled;
            have_last_end_ = true;
            last_end_time_ = now;
            last_end_position_ = t->position;
            last_tap_count_ = t->tap_count;
            changed.insert(key);
            break;
        }
        case Event::Kind::Key: {
            const bool held = keys_held_.count(e.name) > 0;
            if (e.down == held) break;  // repeats
            if (e.down) {
                keys_held_.insert(e.name);
                keys_down_.insert(e.name);
            } else {
                keys_held_.erase(e.name);
                keys_up_.insert(e.name);
            }
            changed.insert(key);
            break;
        }
        case Event::Kind::Mouse: {
            mouse_position_ = e.pos;
            // The range test must come first because the second test indexes the array. The
            // position above is taken either way.
            if (!valid_button(e.id) || mouse_held_[e.id] == e.down) break;
            mouse_held_[e.id] = e.down;
            (e.down ? mouse_down_ : mouse_up_)[e.id] = true;
            changed.insert(key);
            break;
        }
        case Event::Kind::MouseMove:
            mouse_position_ = e.pos;
            break;
        case Event::Kind::Wheel:
            wheel_ += e.value;
            break;
        case Event::Kind::Accel:
            acceleration_ = e.v3;
            break;
        case Event::Kind::Axis:
            // Stays in force until the next event for the same axis; advance does not reset it.
            pad_axes_[e.name] = std::clamp(e.value, -1.0f, 1.0f);
            break;
    }
}

bool Input::mouse_button_down(int b) const {
    return valid_button(b) && mouse_down_[b];
}
bool Input::mouse_button_held(int b) const {
    return valid_button(b) && mouse_held_[b];
}
bool Input::mouse_button_up(int b) const {
    return valid_button(b) && mouse_up_[b];
}

bool Input::key_down(std::string_view name) const {
    return keys_down_.count(lower(name)) > 0;
}
bool Input::key(std::string_view name) const {
    return keys_held_.count(lower(name)) > 0;
}
bool Input::key_up(std::string_view name) const {
    return keys_up_.count(lower(name)) > 0;
}

float Input::axis(std::string_view name) const {
    const std::string n = lower(name);
    if (n == "mouse scrollwheel") return wheel_;
    float keys = 0;
    if (n == "horizontal") {
        if (key("right") || key("d")) keys += 1;
        if (key("left") || key("a")) keys -= 1;
    } else if (n == "vertical") {
        if (key("up") || key("w")) keys += 1;
        if (key("down") || key("s")) keys -= 1;
    } else {
        return 0;
    }
    // Whichever of keys and pad is further from zero wins, and a tie goes to the keys. The right
    // key beats a pad at 0.4 and gives 1; with left and right both held, keys is 0 and the pad's
    // 0.4 comes through.
    auto it = pad_axes_.find(n);
    const float pad = it == pad_axes_.end() ? 0.0f : it->second;
    return std::fabs(pad) > std::fabs(keys) ? pad : keys;
}

}  // namespace td
