// The only file that talks to OpenAL.
#include "platform/audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/log/Log.h"

namespace td {

namespace {

// ---- a quiet device search ----
// On a machine without sound, OpenAL Soft and the ALSA library it loads each print their
// failed tries to stderr. The player gets our one warning instead: OpenAL Soft's log is off
// unless the developer asks for it (ALSOFT_LOGLEVEL), and ALSA's error handler, in the same
// library OpenAL Soft loads, says nothing while the device is searched for.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler);

#ifndef __EMSCRIPTEN__
void alsa_says_nothing(const char*, int, const char*, int, const char*, ...) {}
#endif

class QuietDeviceSearch {
public:
    QuietDeviceSearch() {
        setenv("ALSOFT_LOGLEVEL", "0", 0);  // a developer's own level wins
#ifndef __EMSCRIPTEN__  // the browser's OpenAL is emscripten's, on Web Audio: no ALSA there
        // Kept loaded: the handler must outlive every ALSA call OpenAL Soft makes.
        static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa) set_ = reinterpret_cast<AlsaSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set_) set_(&alsa_says_nothing);
#endif
    }
    // A device that opened speaks again: its errors from now on are real ones.
    void device_opened() {
        if (set_) set_(nullptr);
        set_ = nullptr;
    }

private:
    AlsaSetHandler set_ = nullptr;
};

// Our world is left-handed (z forward), OpenAL's right-handed (-z forward).
void to_al(Vec3 v, ALfloat out[3]) {
    // Mirroring z switches handedness: (1, 2, 3) becomes (1, 2, -3). Positions and directions both
    // pass through here, so they stay consistent.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Each voice is one OpenAL source, and voices of the same clip share one buffer. A source belongs
// to its entry in voices_ and is deleted when that entry goes, by stop, by update or with the
// backend.
class OpenAlBackend : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, Log& log)
        : device_(device), context_(context), log_(log) {
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    ~OpenAlBackend() override {
        // Order matters: a buffer cannot be deleted while a source uses it, both deletions need
        // the current context, and a context must be released before it is destroyed.
        for (auto& [id, v] : voices_)
            alDeleteSources(1, &v.source);
        for (auto& [clip, b] : buffers_)
            alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    VoiceId play(const Voice& v, double) override {
        if (!v.clip || v.clip->frames() == 0) return 0;
        ALuint buffer = buffer_for(v.clip);
        if (!buffer) return 0;
        // Clears any older error, so the check below speaks only for alGenSources.
        alGetError();
        ALuint src = 0;
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) {
            // Warned once per backend, as running out of sources can recur with every further
            // sound.
            if (!warned_sources_)
                log_.warning("audio: out of OpenAL sources; some sounds are dropped");
            warned_sources_ = true;
            return 0;
        }
        alSourcei(src, AL_BUFFER, ALint(buffer));
        // With the inverse clamped model and the default rolloff, a positional sound has full gain
        // up to 1 unit and a quarter at 4. Past 500 units it gets no quieter, but does not fall
        // silent.
        alSourcef(src, AL_REFERENCE_DISTANCE, 1.0f);
        alSourcef(src, AL_MAX_DISTANCE, 500.0f);
        // Settings go in before the start, so the first samples already have the right gain, pitch
        // and place.
        apply(src, v);
        alSourcePlay(src);
        VoiceId id = next_++;
        voices_[id] = {src, false};
        return id;
    }

    void update_voice(VoiceId id, const Voice& v) override {
        if (auto it = voices_.find(id); it != voices_.end()) apply(it->second.source, v);
    }

    void set_paused(VoiceId id, bool paused) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        // The flag is kept beside OpenAL's own state because update reads it to decide whether a
        // stopped source may be removed.
        it->second.paused = paused;
        if (paused)
            alSourcePause(it->second.source);
        else
            alSourcePlay(it->second.source);
    }

    void stop(VoiceId id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        voices_.erase(it);
    }

    // A voice that has run out still counts as active until the next update removes it.
    bool is_active(VoiceId id) const override { return voices_.count(id) != 0; }

    void set_listener(Vec3 position, Quat rotation, float volume) override {
        ALfloat p[3], f[3], u[3];
        to_al(position, p);
        to_al(rotation * Vec3::forward(), f);
        to_al(rotation * Vec3::up(), u);
        // OpenAL expects the forward vector first, then up.
        ALfloat orientation[6] = {f[0], f[1], f[2], u[0], u[1], u[2]};
        alListenerfv(AL_POSITION, p);
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, volume);
    }

    void update(float) override {
        for (auto it = voices_.begin(); it != voices_.end();) {
            ALint state = AL_STOPPED;
            alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
            // Only a voice that ended by itself is removed here; one marked paused keeps its entry
            // even if its source had already stopped.
            if (state == AL_STOPPED && !it->second.paused) {
                alDeleteSources(1, &it->second.source);
                // erase returns the next entry, so the loop advances only in the other branch.
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Live {
        ALuint source = 0;
        bool paused = false;
    };
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;  // kept so the key stays unique
        ALuint buffer = 0;
    };

    // Sets every changeable property each time, so it serves both a new source and an update.
    // Muting is a gain of 0: the sound runs on silently and is heard again from where it has got
    // to.
    void apply(ALuint src, const Voice& v) {
        alSourcef(src, AL_GAIN, v.muted ? 0.0f : std::clamp(v.volume, 0.0f, 1.0f));
        // OpenAL takes only positive pitches; a pitch of 0 is held just above it.
        alSourcef(src, AL_PITCH, std::max(v.pitch, 0.01f));
        alSourcei(src, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        ALfloat p[3] = {0, 0, 0};
        if (v.positional) {
            to_al(v.position, p);
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
        } else {
            // A position of zero relative to the listener puts a 2D sound at the listener itself,
            // so it does not fade as the listener moves.
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        }
        alSourcefv(src, AL_POSITION, p);
    }

    ALuint buffer_for(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.buffer;
        // Converts to 16-bit samples: 0.5 becomes 16384, and 1.2 is clamped to 32767 instead of
        // overflowing.
        std::vector<int16_t> pcm(clip->samples.size());
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(std::lround(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f));
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(int16_t)), clip->sample_rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            log_.warning("audio: OpenAL refused the sound " + clip->path);
            // The refusal is remembered as buffer 0, so later plays of this clip return at the
            // lookup without converting or warning again.
            buffers_[clip.get()] = {clip, 0};
            return 0;
        }
        buffers_[clip.get()] = {clip, b};
        return b;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    // Held by reference, so the log must outlive the backend.
    Log& log_;
    std::map<VoiceId, Live> voices_;
    // Filled at a clip's first play and emptied only with the backend, so each clip played stays
    // in memory until then.
    std::map<const AudioClip*, Buffer> buffers_;
    // Starts at 1 because 0 means no voice; ids are not reused, so a stale one finds nothing.
    VoiceId next_ = 1;
    bool warned_sources_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> make_openal_backend(const std::string& device_name, Log& log) {
    const char* name = device_name.empty() ? nullptr : device_name.c_str();
    QuietDeviceSearch quiet;
    ALCdevice* device = alcOpenDevice(name);
    if (!device) {
        log.warning(device_name.empty()
                        ? std::string("audio: no sound device can be opened; playing no sound")
                        : "audio: the sound device '" + device_name +
                              "' cannot be opened; playing no sound");
        return std::make_unique<NullAudioBackend>();
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        log.warning("audio: the sound device cannot be used; playing no sound");
        return std::make_unique<NullAudioBackend>();
    }
    quiet.device_opened();
    return std::make_unique<OpenAlBackend>(device, context, log);
}

}  // namespace td
