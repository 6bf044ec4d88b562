#pragma once
// The animation player: an Animation component holds named clips and plays them on its object
// and children. Each clip has a state (speed, time, wrap mode); several may play at once.
// AnimSystem advances the playing states of shown players every frame by the frame time,
// applies their tracks and calls their events.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace td {

class Animation;

struct AnimationState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;  // negative plays backward
    float time = 0;   // seconds into the clip
    float length = 0;
    WrapMode wrapMode = WrapMode::Once;

    bool playing() const { return playing_; }

private:
    friend class Animation;
    bool playing_ = false;
    bool fresh_ = false;       // started since the last advance: events at the start fire
    uint64_t generation_ = 0;  // bumped by play and stop, so an event can cut an advance short
    bool resolved_ = false;
    std::vector<Ref<Object>> targets_;  // one per track
};

class Animation : public Component {
public:
    std::vector<std::shared_ptr<AnimationClip>> clips;
    bool playAutomatically = true;  // play the first clip, from its start, whenever shown

    static void describe(ClassBuilder<Animation>& c);

    // Plays the named clip from its start (from its end when its speed is negative), stopping
    // the others. False, with a warning, for an unknown name.
    bool play(const std::string& name);
    bool play();  // the first clip
    // The same without stopping the others.
    bool play_additive(const std::string& name);
    void stop();
    void stop(const std::string& name);
    bool is_playing() const;
    bool is_playing(const std::string& name) const;
    // The state of a clip by name; throws NullReference for an unknown name.
    AnimationState& state(const std::string& name);
    AnimationState* find_state(const std::string& name);

    // Advances the playing states by dt seconds of frame time (AnimSystem calls it). A player
    // with nothing playing has nothing to do, its clips need not even be looked at.
    void advance(float dt) {
        if (maybe_playing_) advance_playing(dt);
    }

    void enabled() override;

private:
    void play_named(std::string name) { play(name); }
    void stop_all() { stop(); }
    void sync_states() const;
    void advance_playing(float dt);
    bool start(const std::string& name, bool stop_others);
    void advance_state(AnimationState& s, float dt);
    // Fires events with time in [from, to] (forward) or [to, from] (backward), the start end
    // only when include_from; false when an event restarted or stopped the state.
    bool fire(AnimationState& s, float from, float to, bool include_from);
    void apply(AnimationState& s);
    void call_event(const AnimationState& s, const AnimationEvent& e);
    void warn_once(const std::string& text);

    mutable std::vector<std::unique_ptr<AnimationState>> states_;
    mutable std::vector<const AnimationClip*> synced_;
    std::set<std::string> warned_;
    // False only when no state plays: only start() sets one playing.
    bool maybe_playing_ = false;
};

// Samples the shown players in the animation phase of each frame.
class AnimSystem : public Module {
public:
    void animation_phase(Runtime& rt) override;
};

// Applies a sampled value of a track to its target (transform, shown flag or UI widget).
void apply_track_value(Object& target, const AnimationTrack& track, const float v[4]);

}  // namespace td
