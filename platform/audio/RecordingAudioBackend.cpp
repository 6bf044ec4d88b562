/*
 * Stands in for a sound device by keeping voices as plain data. play() appends a record and opens
 * a live voice, later calls change that voice through its id, and mirror() copies its state to the
 * entry of its source. update() moves time: it first mixes the new frames if a mix was started,
 * then advances the voices and ends those that ran out. start_mix() has to come before the updates
 * that should be heard, and write_wav() saves what they gathered.
 */
#include "platform/audio/RecordingAudioBackend.h"

#ifndef __EMSCRIPTEN__
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "platform/audio/AudioClip.h"

namespace td {

// The pointer leads into the map, whose entries are never erased, so it stays valid as long as the
// backend and shows later changes.
const SourceState* RecordingAudioBackend::source(const std::string& path) const {
    auto it = sources_.find(path);
    return it == sources_.end() ? nullptr : &it->second;
}

void RecordingAudioBackend::mirror(const Live& l, bool ended) {
    const Voice& v = l.voice;
    // One-shots and sounds at a point must not overwrite the state of the source's own clip.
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
    // Without a clip the length is 0, so a voice that does not loop ends at the next update.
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
    if (mix_rate_ > 0 && real_dt > 0) {
        // At 22050 Hz a step of 0.25 s wants 5512.5 frames: 5512 are mixed now and 0.5 is owed, so
        // the next such step mixes 5513. Without the carry the track would slowly fall behind real
        // time.
        const double want = double(real_dt) * mix_rate_ + mix_owed_;
        const size_t frames = size_t(want);
        mix_owed_ = want - double(frames);
        const size_t at = mix_.size();
        mix_.resize(at + frames, 0.0f);
        // Mixed before `played` advances, so each voice sounds from where this step began and one
        // that ends within it still adds its last frames.
        for (auto& [id, l] : voices_)
            mix_voice(l, frames);
    }
    for (auto it = voices_.begin(); it != voices_.end();) {
        Live& l = it->second;
        // Counts clip time, not real time: at pitch 2 a step of 0.25 s uses up 0.5 s of the clip.
        // For a looping voice it grows past the length and is not wrapped here.
        if (!l.paused) l.played += double(real_dt) * std::max(0.0f, l.voice.pitch);
        if (!l.voice.loop && l.played >= l.length) {
            mirror(l, true);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- the mix -------------------------------------------------------------------------------

void RecordingAudioBackend::start_mix(int sample_rate) {
    // At least 1, because a rate of 0 means no mixing. A second call drops the earlier mix.
    mix_rate_ = std::max(1, sample_rate);
    mix_.clear();
    mix_owed_ = 0;
}

// Adds the next `frames` of the voice at the end of the mix, from where it has played to.
void RecordingAudioBackend::mix_voice(const Live& l, size_t frames) {
    const Voice& v = l.voice;
    const AudioClip* clip = v.clip.get();
    if (l.paused || v.muted || !clip || clip->frames() == 0 || clip->sample_rate <= 0) return;
    float gain = std::clamp(v.volume, 0.0f, 1.0f) * listener_volume_;
    if (v.positional) {
        // Inverse distance, clamped at 1 and 500, as the OpenAL backend sets its sources.
        const float d = std::clamp((v.position - listener_position_).length(), 1.0f, 500.0f);
        gain /= d;
    }
    if (gain <= 0) return;
    // Clip frames to move per mixed frame: a 44100 Hz clip at pitch 1 in a 22050 Hz mix moves 2.
    const double step = double(std::max(v.pitch, 0.01f)) * clip->sample_rate / mix_rate_;
    const size_t n = clip->frames();
    const int ch = clip->channels;
    double pos = l.played * clip->sample_rate;  // in clip frames
    // update() has already added `frames` zeros at the end; each voice adds onto that same
    // stretch, so they overlap.
    float* out = mix_.data() + (mix_.size() - frames);
    // Averages the channels, so a stereo clip becomes mono without getting louder.
    auto sample = [&](size_t f) {
        float s = 0;
        for (int c = 0; c < ch; ++c)
            s += clip->samples[f * size_t(ch) + size_t(c)];
        return s / float(ch);
    };
    for (size_t i = 0; i < frames; ++i, pos += step) {
        if (pos >= double(n)) {
            if (!v.loop) break;
            // A remainder, since a looping voice may start many lengths in: with 1000 frames,
            // position 2500 becomes 500.
            pos = std::fmod(pos, double(n));
        }
        const size_t f0 = size_t(pos);
        // Blends two neighbouring frames: position 10.25 takes 0.75 of frame 10 and 0.25 of frame
        // 11. The last frame blends into the first when looping, otherwise with itself.
        const size_t f1 = f0 + 1 < n ? f0 + 1 : (v.loop ? 0 : f0);
        const float t = float(pos - double(f0));
        out[i] += gain * (sample(f0) * (1 - t) + sample(f1) * t);
    }
}

#ifndef __EMSCRIPTEN__
std::string RecordingAudioBackend::write_wav(const std::string& file) const {
    if (mix_rate_ <= 0) return file + ": no sound was mixed";
    SF_INFO info{};
    info.samplerate = mix_rate_;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return file + ": cannot be written (" + sf_strerror(nullptr) + ")";
    // Clipped here, as a sound card would; sox shows where the mix went over.
    std::vector<float> clipped(mix_.size());
    for (size_t i = 0; i < mix_.size(); ++i)
        clipped[i] = std::clamp(mix_[i], -1.0f, 1.0f);
    const sf_count_t wrote = sf_write_float(f, clipped.data(), sf_count_t(clipped.size()));
    sf_close(f);
    if (wrote != sf_count_t(clipped.size())) return file + ": only part of the sound was written";
    return "";
}

#else
// The web build has no libsndfile: the mix as a plain 16-bit PCM WAV.
std::string RecordingAudioBackend::write_wav(const std::string& file) const {
    if (mix_rate_ <= 0) return file + ": no sound was mixed";
    std::ofstream out(file, std::ios::binary);
    if (!out) return file + ": cannot be written";
    // WAV numbers are little-endian, so the bytes go out lowest first whatever the machine's own
    // order.
    auto u32 = [&](uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    const uint32_t bytes = uint32_t(mix_.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header make 36.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(uint32_t(mix_rate_));
    u32(uint32_t(mix_rate_) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // Clipped here, as a sound card would.
    for (float v : mix_)
        u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    if (!out) return file + ": only part of the sound was written";
    return "";
}
#endif

}  // namespace td
