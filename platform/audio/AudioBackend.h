#pragma once
// What plays sound: voices (one clip playing once or looping, on a source or at a point) and the
// listener. The Audio module drives a backend; OpenAL plays for real, the recording backend
// keeps what was played for tests and headless runs, the null backend drops everything.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace td {

struct AudioClip;

using VoiceId = uint64_t;  // 0 = no voice

struct Voice {
    std::shared_ptr<const AudioClip> clip;
    std::string clip_path;  // asset path, for records
    std::string source;     // object path of the source; "" for a one-shot at a point
    bool at_point = false;
    bool one_shot = false;    // a one-shot on a source, besides its own clip
    bool positional = false;  // placed in the world (else heard in 2D)
    Vec3 position;            // world position
    float volume = 1;
    float pitch = 1;
    bool muted = false;
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a voice at game time `t`; 0 when it cannot play.
    virtual VoiceId play(const Voice& v, double t) = 0;
    // New volume, pitch, mute, loop or position of a playing voice.
    virtual void update_voice(VoiceId id, const Voice& v) = 0;
    virtual void set_paused(VoiceId id, bool paused) = 0;
    virtual void stop(VoiceId id) = 0;
    // Playing or paused, not yet ended or stopped.
    virtual bool is_active(VoiceId id) const = 0;
    virtual void set_listener(Vec3 position, Quat rotation, float volume) = 0;
    // Once a frame, with the real time that passed: voices that ran out end.
    virtual void update(float real_dt) = 0;
};

class NullAudioBackend : public AudioBackend {
public:
    VoiceId play(const Voice&, double) override { return 0; }
    void update_voice(VoiceId, const Voice&) override {}
    void set_paused(VoiceId, bool) override {}
    void stop(VoiceId) override {}
    bool is_active(VoiceId) const override { return false; }
    void set_listener(Vec3, Quat, float) override {}
    void update(float) override {}
};

}  // namespace td
