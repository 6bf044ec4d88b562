/*
 * Plays a script through Input in two ways. update first runs the pending steps that have come
 * due, then hands each event whose time has come to play. Raw touches, wheel and acceleration act
 * at once. Keys and gestures press now and queue their later steps in pending_, gated by both a
 * time and an update number. held_ counts the queued steps of each finger, so that a new gesture
 * does not take an id still in use.
 */
#include "platform/ui/ScriptPlayer.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace td {

namespace {
constexpr int kFirstGestureFinger = 10;  // gestures keep clear of the raw touches' fingers
}

ScriptPlayer::ScriptPlayer(Script script, Runtime& rt, Input& input,
                           std::function<void(double)> advance_clock, std::string source)
    : script_(std::move(script)),
      rt_(rt),
      input_(input),
      advance_clock_(std::move(advance_clock)),
      source_(std::move(source)) {}

// Counts and logs the problem without stopping playback: the caller returns and the next event
// plays as usual.
void ScriptPlayer::error(const ScriptEvent& e, const std::string& what) {
    ++errors_;
    rt_.log().error(source_ + ": events[" + std::to_string(e.index) + "] (" +
                    event_kind_name(e.kind) + "): " + what);
}

// A finger named by the script is used as it is, with no check that it is free. Otherwise, with 10
// touched and 11 held, the search gives 12 and leaves first_free_ at 13.
int ScriptPlayer::gesture_finger(const ScriptEvent& e) {
    if (e.finger) return *e.finger;
    // The lowest free id from the hint on: many gestures at one time take ids one after another
    // instead of each looking over all the others.
    int id = std::max(first_free_, kFirstGestureFinger);
    // Both tests are needed: Input knows the touches that are down, held_ the fingers whose steps
    // are still queued. first_free_ is only where the search starts.
    while (input_.touch(id) != nullptr || held_.count(id))
        ++id;
    first_free_ = id + 1;
    return id;
}

// A key release uses no finger. Its finger field stays 0, so counting it would mark finger 0 as
// held.
void ScriptPlayer::hold(const Pending& p) {
    if (p.kind != Pending::Kind::KeyUp) ++held_[p.finger];
}

// For steps queued by play. update calls hold itself, because its steps go into keep and not into
// pending_.
void ScriptPlayer::add(const Pending& p) {
    hold(p);
    pending_.push_back(p);
}

// Undoes one hold. A slide queues a move and a release on one finger, so its count goes 2, 1, 0
// and the finger stays held until the release is taken up.
void ScriptPlayer::let_go(const Pending& p) {
    if (p.kind == Pending::Kind::KeyUp) return;
    auto it = held_.find(p.finger);
    if (it != held_.end() && --it->second == 0) held_.erase(it);
    // Lowered even while other steps hold the finger; gesture_finger then steps over it.
    first_free_ = std::min(first_free_, p.finger);
}

void ScriptPlayer::update(double now) {
    ++updates_;
    // Gestures under way first, so that an event at this time can follow them.
    std::vector<Pending> keep;
    for (auto& p : pending_) {
        // Both gates must open. A tap played in update 5 has due 0 and not_before 6, so it is
        // released in update 6 however long the frame was. The small slack keeps rounding in the
        // time from delaying a step by a frame.
        if (updates_ < p.not_before || now + 1e-6 < p.due) {
            keep.push_back(p);
            continue;
        }
        // Given back before the step runs; a drag that goes on takes a new hold for its copy,
        // which keeps the count balanced.
        let_go(p);
        switch (p.kind) {
            case Pending::Kind::Move:
                input_.move_finger(p.finger, p.pos);
                break;
            case Pending::Kind::Up:
                input_.release_finger(p.finger);
                break;
            case Pending::Kind::KeyUp:
                input_.key_event(p.key, false);
                break;
            case Pending::Kind::Drag: {
                // A drag from x 0 to 100 started at 1 s and lasting 2 s is at 25 when now is 1.5.
                // A zero duration goes straight to the end, and the clamp makes a late frame land
                // on the end point, not past it.
                const double t = p.duration > 0 ? (now - p.start) / p.duration : 1.0;
                const float f = clamp01(float(t));
                input_.move_finger(p.finger, p.from + (p.to - p.from) * f);
                if (f < 1.0f) {
                    Pending again = p;
                    again.not_before = updates_ + 1;
                    hold(again);
                    keep.push_back(again);
                } else {
                    // The release waits one more update, so the last movement is seen before the
                    // finger lifts.
                    Pending up{Pending::Kind::Up, p.finger};
                    up.not_before = updates_ + 1;
                    hold(up);
                    keep.push_back(up);
                }
                break;
            }
        }
    }
    // Must come before the events are played, since play appends to pending_ and this assignment
    // would throw those steps away.
    pending_ = std::move(keep);

    // Stops at the first event that is not due, so the events have to be sorted by time. A long
    // frame may play several.
    while (next_ < script_.events.size() && script_.events[next_].at <= now + 1e-6)
        play(script_.events[next_++], now);
}

void ScriptPlayer::play(const ScriptEvent& e, double now) {
    using K = ScriptEvent::Kind;
    const int64_t next_update = updates_ + 1;
    switch (e.kind) {
        case K::Down:
            input_.press_finger(e.finger.value_or(0), e.point);
            return;
        case K::Move:
            input_.move_finger(e.finger.value_or(0), e.point);
            return;
        case K::Up:
            input_.release_finger(e.finger.value_or(0));
            return;
        case K::Cancel:
            input_.cancel_finger(e.finger.value_or(0));
            return;
        case K::Key:
        // A plain key has due 0 and is let go in the next update. A held key waits for its
        // duration too: pressed at 2.0 for 0.5 s, it is released in the first update at about 2.5
        // or later.
        case K::HoldKey: {
            input_.key_event(e.key, true);
            Pending up{Pending::Kind::KeyUp};
            up.key = e.key;
            up.not_before = next_update;
            up.due = e.kind == K::HoldKey ? now + e.duration : 0;
            add(up);
            return;
        }
        case K::Wheel:
            input_.wheel(e.value);
            return;
        case K::Acceleration:
            input_.set_acceleration(e.acceleration);
            return;
        case K::AdvanceClock:
            if (advance_clock_)
                advance_clock_(e.seconds);
            else
                error(e, "this run has no clock to advance");
            return;
        case K::Tap:
        case K::Hold:
        case K::Slide:
        case K::Drag:
            break;
    }

    // Gestures on a UI object.
    Object* o = rt_.find_path(e.path);
    if (!o) {
        error(e, "no object at '" + e.path + "'");
        return;
    }
    const auto rect = UiSystem::rect_of(*o);
    if (!rect) {
        error(e, "'" + e.path + "' has no RectTransform or ScreenImage to touch");
        return;
    }
    // Chosen only once the object and its rectangle are known, so an event that fails on either
    // takes no id.
    const int finger = gesture_finger(e);
    Pending up{Pending::Kind::Up, finger};
    up.not_before = next_update;
    switch (e.kind) {
        case K::Tap:
            input_.press_finger(finger, rect->center());
            add(up);
            break;
        case K::Hold:
            input_.press_finger(finger, rect->center());
            up.due = now + e.duration;
            add(up);
            break;
        // Takes three updates: press in N, move in N + 1, release in N + 2.
        case K::Slide: {
            const Slider* s = o->get_component<Slider>();
            if (!s) {
                error(e, "'" + e.path + "' has no Slider");
                return;
            }
            // Down where the handle is now (just inside the track), then over to the value.
            Vec2 from = s->point_for(s->value);
            // With x 100 and width 200 the press lands between 100 and 299.5, even if the handle's
            // point lies outside the rectangle.
            from.x = std::clamp(from.x, rect->x, rect->x + rect->width - 0.5f);
            from.y = std::clamp(from.y, rect->y, rect->y + rect->height - 0.5f);
            input_.press_finger(finger, from);
            Pending mv{Pending::Kind::Move, finger, s->point_for(e.value)};
            mv.not_before = next_update;
            add(mv);
            up.not_before = next_update + 1;
            add(up);
            break;
        }
        // The end points are offsets from the rectangle's centre. No release is queued here:
        // update adds it when the drag reaches its end.
        case K::Drag: {
            const Vec2 c = rect->center();
            Pending d{Pending::Kind::Drag, finger};
            d.from = c + e.from;
            d.to = c + e.to;
            d.start = now;
            d.duration = e.duration;
            d.not_before = next_update;
            input_.press_finger(finger, d.from);
            add(d);
            break;
        }
        default:
            break;
    }
}

}  // namespace td
