#pragma once
// Sound in the scene: AudioSource components play their clip (and one-shots) on their object,
// AudioListener marks where the player hears from, and the Audio module drives the backend it
// was built with: it starts voices, follows sources and the listener every frame and plays
// one-shots at a world point. Without an Audio module, sources stay silent.
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace td {

class Audio;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool playOnAwake = false;  // play whenever the source becomes enabled and shown
    bool loop = false;
    bool mute = false;
    float volume = 1;
    float pitch = 1;
    float spatialBlend = 0;  // 0 = heard in 2D, 1 = placed at the object

    static void describe(ClassBuilder<AudioSource>& c);

    // Plays `clip` from its start (restarting it if it plays).
    void play();
    void pause();
    void unpause();
    // Stops the clip and the source's one-shots.
    void stop();
    // The source's own clip is sounding (not paused, not ended).
    bool is_playing() const;
    bool is_paused() const;
    void set_mute(bool on);
    void set_pitch(float p);
    void set_volume(float v);
    // Plays `c` once on this source at volume × volume_scale, besides its own clip.
    void play_one_shot(const std::shared_ptr<AudioClip>& c, float volume_scale = 1);

    void enabled() override;
    void disabled() override;

private:
    // The runtime's Audio module, looked up once per runtime.
    Audio* audio() const;
    mutable const Runtime* audio_runtime_ = nullptr;
    mutable Audio* audio_ = nullptr;
};

// Where the player hears from: the first shown one is used.
class AudioListener : public Component {
public:
    static void describe(ClassBuilder<AudioListener>&) {}
    // The Audio module looks for its listener again when one comes or goes.
    void enabled() override { listeners_changed(); }
    void disabled() override { listeners_changed(); }

private:
    void listeners_changed();
};

class Audio : public Module {
public:
    explicit Audio(std::unique_ptr<AudioBackend> backend);
    ~Audio() override;

    AudioBackend& backend() { return *backend_; }

    // Plays `clip` once, placed at `point` (world), at `volume`. Nothing for a null clip.
    void play_clip_at_point(const std::shared_ptr<AudioClip>& clip, Vec3 point, float volume = 1);
    // The global listener volume, 0..1.
    void set_listener_volume(float v);
    float listener_volume() const { return listener_volume_; }

    void input_phase(Runtime& rt) override { rt_ = &rt; }
    void draw_phase(Runtime& rt) override;
    void scene_loaded(Runtime& rt) override {
        rt_ = &rt;
        listener_dirty_ = true;
    }
    void component_removed(Component& c) override;
    // A listener was enabled or disabled: the one heard from is looked for again.
    void listeners_changed() { listener_dirty_ = true; }

    // The side of AudioSource.
    void play_source(AudioSource& s);
    void play_one_shot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volume_scale);
    void pause_source(AudioSource& s, bool paused);
    void stop_source(AudioSource& s);
    bool source_playing(const AudioSource& s) const;
    bool source_paused(const AudioSource& s) const;
    void source_changed(AudioSource& s);

private:
    struct Playing {
        const AudioSource* key = nullptr;  // null for a point
        Ref<AudioSource> source;
        VoiceId voice = 0;
        bool one_shot = false;
        float volume_scale = 1;
        std::shared_ptr<AudioClip> clip;
        bool paused = false;
        Voice sound;  // as last given to the backend
        // sound.position is the source object's position as of this world version.
        const Object* placed_object = nullptr;
        uint64_t placed_version = 0;
    };
    // Brings p.sound up to date with the source; true when anything in it changed.
    bool refresh(const AudioSource& s, Playing& p) const;
    // The voice's position, read again only when the object moved; true when it changed.
    static bool place(const Object& o, Playing& p);
    const Voice& voice_for(const AudioSource& s, Playing& p) const;
    double now(const Component* c) const;
    void update_listener();
    AudioListener* heard_listener();

    std::unique_ptr<AudioBackend> backend_;
    float listener_volume_ = 1;
    Runtime* rt_ = nullptr;  // the runtime whose frames we have seen, for game time
    std::vector<Playing> playing_;
    // The listener heard from, found again when listeners come and go or the scene changes.
    Ref<AudioListener> listener_;
    std::vector<AudioListener*> listeners_;  // the live ones, kept for its capacity
    const Runtime* listener_runtime_ = nullptr;
    bool listener_dirty_ = true;
    // What the backend was last told of the listener, and the object and world version whose
    // pose it was.
    bool listener_sent_ = false;
    const Object* sent_object_ = nullptr;
    uint64_t sent_version_ = 0;
    Vec3 sent_position_;
    Quat sent_rotation_;
    float sent_volume_ = 1;
};

}  // namespace td
