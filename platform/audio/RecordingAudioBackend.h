#pragma once
// A backend that plays nothing and keeps what was played: every start of a voice, the current
// state of each source's own clip and the listener volume. Voices end when their clip has run
// out (length / pitch of real time), so "is playing" behaves as with real sound.
// With start_mix() it also mixes what a player would hear into one mono track, as OpenAL
// would play it (volume, mute, pause, pitch, loops, the listener volume and the fall-off of
// placed sounds with distance), which write_wav() saves.
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace td {

struct PlayRecord {
    double t = 0;        // game time
    std::string clip;    // asset path
    std::string source;  // object path, or "" for a point
    bool at_point = false;
    Vec3 point;
    float volume = 1;
    float pitch = 1;
    bool muted = false;
    bool loop = false;
};

// A source's own clip (one-shots aside), as last played or changed.
struct SourceState {
    std::string clip;
    bool playing = false;  // sounding: started, not paused, not ended
    bool paused = false;
    bool muted = false;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

class RecordingAudioBackend : public AudioBackend {
public:
    const std::vector<PlayRecord>& plays() const { return plays_; }
    // Null when nothing ever played on the source at that path.
    const SourceState* source(const std::string& path) const;
    const std::map<std::string, SourceState>& sources() const { return sources_; }
    float listener_volume() const { return listener_volume_; }
    Vec3 listener_position() const { return listener_position_; }
    size_t active_voices() const { return voices_.size(); }

    VoiceId play(const Voice& v, double t) override;
    void update_voice(VoiceId id, const Voice& v) override;
    void set_paused(VoiceId id, bool paused) override;
    void stop(VoiceId id) override;
    bool is_active(VoiceId id) const override { return voices_.count(id) != 0; }
    void set_listener(Vec3 position, Quat rotation, float volume) override;
    void update(float real_dt) override;

    // Mixing at `sample_rate` from now on.
    void start_mix(int sample_rate = 22050);
    // The mix so far as a 16-bit mono WAV; "" or what went wrong (naming the file).
    std::string write_wav(const std::string& file) const;
    const std::vector<float>& mix() const { return mix_; }
    int mix_rate() const { return mix_rate_; }

private:
    struct Live {
        Voice voice;
        double played = 0;  // seconds of the clip played so far
        double length = 0;
        bool paused = false;
    };
    void mirror(const Live& l, bool ended);
    void mix_voice(const Live& l, size_t frames);

    std::vector<PlayRecord> plays_;
    std::map<std::string, SourceState> sources_;
    std::map<VoiceId, Live> voices_;
    VoiceId next_ = 1;
    float listener_volume_ = 1;
    Vec3 listener_position_;
    int mix_rate_ = 0;  // 0: not mixing
    std::vector<float> mix_;
    double mix_owed_ = 0;  // fraction of a frame carried to the next update
};

}  // namespace td
