/*
 * Keeps one playback state for each distinct clip name and moves the playing ones forward each
 * frame. Starting a clip only marks and rewinds its state; the next animation phase moves its
 * time, writes the track values and then calls the events the playhead crossed. Lookups by name go
 * through sync_states first, so the states follow changes to the clip list. Starts and stops raise
 * a state's generation, which is how an advance notices that an event it just called has changed
 * that state.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/log/Log.h"

namespace td {

void Animation::describe(ClassBuilder<Animation>& c) {
    c.field("clips", &Animation::clips);
    c.field("playAutomatically", &Animation::playAutomatically);
    c.op("Play", &Animation::play_named);
    c.op("Stop", &Animation::stop_all);
    // Empty clip slots are skipped here as in sync_states. Names must differ because states are
    // found by name alone.
    c.check([](const Animation& a) -> std::string {
        std::set<std::string> names;
        for (auto& clip : a.clips)
            if (clip && !names.insert(clip->name).second)
                return "clips: two clips are named '" + clip->name + "'";
        return "";
    });
}

// Rebuilds the states only when the clip pointers differ from those seen last time. A clip still
// in the list keeps its state object, so its speed and time survive and pointers from find_state
// stay valid.
void Animation::sync_states() const {
    bool same = synced_.size() == clips.size();
    for (size_t i = 0; same && i < clips.size(); ++i)
        same = synced_[i] == clips[i].get();
    if (same) return;
    std::vector<std::unique_ptr<AnimationState>> next;
    for (auto& clip : clips) {
        if (!clip) continue;
        bool taken = false;
        for (auto& n : next)
            taken = taken || n->name == clip->name;
        if (taken) continue;  // the first clip of a name wins
        std::unique_ptr<AnimationState> st;
        // Moving a state out leaves a null in states_, hence the test of old before its name is
        // read.
        for (auto& old : states_)
            if (old && old->name == clip->name && old->clip.get() == clip.get())
                st = std::move(old);
        if (!st) {
            st = std::make_unique<AnimationState>();
            st->name = clip->name;
            st->clip = clip;
            st->length = clip->length;
            st->wrapMode = clip->wrap_mode;
        }
        next.push_back(std::move(st));
    }
    states_ = std::move(next);
    // Empty and duplicate clips are recorded too, so the sizes match on the next comparison even
    // when states_ is shorter.
    synced_.clear();
    for (auto& clip : clips)
        synced_.push_back(clip.get());
}

AnimationState* Animation::find_state(const std::string& name) {
    sync_states();
    for (auto& s : states_)
        if (s->name == name) return s.get();
    return nullptr;
}

AnimationState& Animation::state(const std::string& name) {
    if (AnimationState* s = find_state(name)) return *s;
    throw NullReference(object().path() + ": Animation has no clip named '" + name + "'");
}

void Animation::warn_once(const std::string& text) {
    if (!warned_.insert(text).second) return;
    if (Runtime* rt = object().runtime()) rt->log().warning(text);
}

// Shared by every form of play. A clip that is already playing is rewound.
bool Animation::start(const std::string& name, bool stop_others) {
    AnimationState* s = find_state(name);
    if (!s) {
        warn_once(object().path() + ": Animation has no clip named '" + name + "'");
        return false;
    }
    if (stop_others)
        for (auto& o : states_)
            if (o.get() != s && o->playing_) {
                // Raising the generation also ends an advance of that state that is under way when
                // an event starts another clip.
                o->playing_ = false;
                o->time = 0;
                ++o->generation_;
            }
    s->length = s->clip->length;
    // With speed -1 and length 2, play begins at 2 and runs down to 0.
    s->time = s->speed < 0 ? s->length : 0;
    s->playing_ = true;
    // Without this, advance would return before looking at any state.
    maybe_playing_ = true;
    s->fresh_ = true;
    // Makes the next apply look up the track targets again, so children changed since the last
    // play are found.
    s->resolved_ = false;
    ++s->generation_;
    return true;
}

bool Animation::play(const std::string& name) {
    return start(name, true);
}

// False without a warning when there is no clip to play.
bool Animation::play() {
    sync_states();
    return !states_.empty() && start(states_.front()->name, true);
}

bool Animation::play_additive(const std::string& name) {
    return start(name, false);
}

// Stopping writes no track values: the objects stay as the last sample left them.
void Animation::stop() {
    sync_states();
    for (auto& s : states_) {
        s->playing_ = false;
        s->time = 0;
        ++s->generation_;
    }
}

void Animation::stop(const std::string& name) {
    if (AnimationState* s = find_state(name)) {
        s->playing_ = false;
        s->time = 0;
        ++s->generation_;
    }
}

bool Animation::is_playing() const {
    sync_states();
    for (auto& s : states_)
        if (s->playing_) return true;
    return false;
}

bool Animation::is_playing(const std::string& name) const {
    sync_states();
    for (auto& s : states_)
        if (s->name == name) return s->playing_;
    return false;
}

void Animation::enabled() {
    if (playAutomatically) play();
}

void Animation::advance_playing(float dt) {
    sync_states();
    // Indexed, with the size read each turn, because an event may change the clips and make
    // sync_states replace states_.
    for (size_t i = 0; i < states_.size(); ++i) {
        if (!states_[i]->playing_) continue;
        advance_state(*states_[i], dt);
        if (!active()) return;  // an event hid the player
    }
    maybe_playing_ =
        std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->playing_; });
}

void Animation::advance_state(AnimationState& s, float dt) {
    std::shared_ptr<const AnimationClip> clip = s.clip;  // kept while events run
    const float len = clip->length;
    s.length = len;
    // Read before any event runs, to tell at the end whether this is still the same play.
    const uint64_t gen = s.generation_;
    const bool fresh = s.fresh_;
    // Cleared before the events, so a restart made by one of them marks the state fresh for the
    // next advance.
    s.fresh_ = false;

    struct Segment {
        float from, to;
        bool include_from;
    };
    // At most eight wraps and the final piece, so nine are used.
    Segment segs[10];
    int n = 0;
    const float from = std::clamp(s.time, 0.0f, len);
    float to = from + dt * s.speed;
    bool ended = false;

    if (s.wrapMode == WrapMode::Loop) {
        // Each pass over an end of the clip is a segment of its own, so events fire every loop.
        constexpr int kMaxWraps = 8;
        float cur = from;
        bool inc = fresh;
        // With length 1, time 0.75 and a step of 0.5, the segments are 0.75 to 1 and 0 to 0.25,
        // and the time becomes 0.25. The second includes its start, so an event at 0 fires on each
        // of these passes.
        if (s.speed >= 0) {
            while (to >= len && n < kMaxWraps) {
                segs[n++] = {cur, len, inc};
                cur = 0;
                inc = true;
                to -= len;
            }
            // After eight wraps the remaining whole passes are dropped with their events, but the
            // time stays right: a step of 10.5 from 0 over length 1 leaves 2.5, then 0.5.
            if (to >= len) to = std::fmod(to, len);
        } else {
            while (to <= 0 && n < kMaxWraps) {
                segs[n++] = {cur, 0, inc};
                cur = len;
                inc = true;
                to += len;
            }
            // Backward, a remainder of -2.25 over length 1 becomes 0.75, and exactly 0 becomes the
            // end of the clip.
            if (to <= 0) to = len + std::fmod(to, len);
        }
        segs[n++] = {cur, to, inc};
    } else {
        // The sign of the speed matters: a backward play starts at the end and must not count as
        // finished there. ClampForever keeps playing and applies its last sample each frame.
        if (to >= len && s.speed > 0) {
            to = len;
            ended = s.wrapMode == WrapMode::Once;
        } else if (to <= 0 && s.speed < 0) {
            to = 0;
            ended = s.wrapMode == WrapMode::Once;
        }
        to = std::clamp(to, 0.0f, len);
        segs[n++] = {from, to, fresh};
    }

    // Time and pose are set before the events, so operations see the new pose and a time set by a
    // stop or restart is not overwritten.
    s.time = to;
    apply(s);
    for (int i = 0; i < n; ++i)
        if (!fire(s, segs[i].from, segs[i].to, segs[i].include_from)) return;
    // A clip that ran out stops on its last sample.
    if (ended && s.generation_ == gen) s.playing_ = false;
}

// Leaving out the start keeps an event from firing twice: with frames 0 to 0.5 and 0.5 to 1, one
// at 0.5 fires in the first only.
bool Animation::fire(AnimationState& s, float from, float to, bool include_from) {
    const uint64_t gen = s.generation_;
    std::shared_ptr<const AnimationClip> clip = s.clip;
    const auto& events = clip->events;
    auto call = [&](const AnimationEvent& e) {
        call_event(s, e);
        return s.generation_ == gen && active();
    };
    if (from <= to) {
        for (auto& e : events)
            if ((include_from ? e.time >= from : e.time > from) && e.time <= to && !call(e))
                return false;
    } else {
        // Walked in reverse so that events fire in the order the playhead meets them.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if ((include_from ? it->time <= from : it->time < from) && it->time >= to && !call(*it))
                return false;
    }
    return true;
}

void Animation::call_event(const AnimationState& s, const AnimationEvent& e) {
    Runtime* rt = object().runtime();
    if (!rt) return;
    // Gathered before the first call, since an operation may change the object's components; each
    // is checked again just before its own call.
    std::vector<Ref<Component>> receivers;
    for (auto& c : object().components())
        if (auto* info = c->class_info(); info && info->op(e.op)) receivers.emplace_back(c.get());
    if (receivers.empty()) {
        warn_once(object().path() + ": clip '" + s.name + "' event '" + e.op +
                  "': no component of the object has this operation");
        return;
    }
    for (auto& r : receivers)
        if (Component* c = r.get()) rt->call(*c, e.op, e.arg);
}

void Animation::apply(AnimationState& s) {
    const auto& tracks = s.clip->tracks;
    if (!s.resolved_ || s.targets_.size() != tracks.size()) {
        s.targets_.assign(tracks.size(), Ref<Object>());
        s.resolved_ = true;
    }
    float v[4];
    for (size_t i = 0; i < tracks.size(); ++i) {
        const AnimationTrack& t = tracks[i];
        // A missing child is looked up again on each apply, so one added later starts to move,
        // while the warning appears once.
        if (!s.targets_[i]) {
            Object* o = t.path.empty() ? &object() : object().find(t.path);
            if (!o) {
                warn_once(object().path() + ": clip '" + s.name + "' track \"" + t.path + "\" (" +
                          to_string(t.property) + "): no such child");
                continue;
            }
            s.targets_[i] = o;
        }
        t.sample(s.time, v);
        apply_track_value(*s.targets_[i], t, v);
    }
}

void AnimSystem::animation_phase(Runtime& rt) {
    // The players live as the phase begins; a track may hide or remove later ones.
    const float dt = rt.time().delta;
    rt.visit_live<Animation>([&](Animation& a) {
        if (a.active()) rt.guarded(a, "animation", [&] { a.advance(dt); });
    });
}

}  // namespace td
