#include "platform/audio/RecordingAudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"

namespace td {

const SourceState* RecordingAudioBackend::source(const std::string& path) const {
    auto it = sources_.find(path);
    return it == sources_.end() ? nullptr : &it->second;
}

void RecordingAudioBackend::mirror(const Live& l, bool ended) {
    const Voice& v = l.voice;
    if (v.at_point || v.one_shot || v.source.empty()) return;
    SourceState& s = sources_[v.source];
    s.clip = v.clip_path;
    s.paused = !ended && l.paused;
    s.playing = !ended && !l.paused;
    s.muted = v.muted;
    s.volume = v.volume;
    s.pitch = v.pitch;
    s.loop = v.loop;
}

VoiceId RecordingAudioBackend::play(const Voice& v, double t) {
    PlayRecord r;
    r.t = t;
    r.clip = v.clip_path;
    r.source = v.source;
    r.at_point = v.at_point;
    r.point = v.position;
    r.volume = v.volume;
    r.pitch = v.pitch;
    r.muted = v.muted;
    r.loop = v.loop;
    plays_.push_back(r);

    VoiceId id = next_++;
    Live l;
    l.voice = v;
    l.length = v.clip ? v.clip->length_seconds() : 0;
    mirror(l, false);
    voices_[id] = std::move(l);
    return id;
}

void RecordingAudioBackend::update_voice(VoiceId id, const Voice& v) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second.voice = v;
    mirror(it->second, false);
}

void RecordingAudioBackend::set_paused(VoiceId id, bool paused) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second.paused = paused;
    mirror(it->second, false);
}

void RecordingAudioBackend::stop(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    mirror(it->second, true);
    voices_.erase(it);
}

void RecordingAudioBackend::set_listener(Vec3 position, Quat, float volume) {
    listener_position_ = position;
    listener_volume_ = volume;
}

void RecordingAudioBackend::update(float real_dt) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Live& l = it->second;
        if (!l.paused) l.played += double(real_dt) * std::max(0.0f, l.voice.pitch);
        if (!l.voice.loop && l.played >= l.length) {
            mirror(l, true);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace td
