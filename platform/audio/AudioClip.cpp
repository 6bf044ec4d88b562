/*
 * Turns sound files into clips of interleaved floats and connects them to asset loading and scene
 * fields. A field's path goes through the asset store to the loader, which checks the file and
 * decodes it. Failures come back as a null clip with a message, and the field reader passes that
 * message on as its result.
 */
#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include "platform/core/Assets.h"

namespace td {

std::shared_ptr<AudioClip> decode_audio(const std::string& file, const std::string& name,
                                        std::string& error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        // No handle exists after a failed open, so the library is asked for its global error.
        error = name + ": cannot decode: " + sf_strerror(nullptr);
        return nullptr;
    }
    // Closes the file on every return below, the error ones included.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{f};
    if (info.channels != 1 && info.channels != 2) {
        error = name + ": has " + std::to_string(info.channels) +
                " channels; only mono and stereo sounds are supported";
        return nullptr;
    }
    if (info.samplerate <= 0 || info.frames < 0) {
        error = name + ": has no valid sample rate";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->path = name;
    clip->channels = info.channels;
    clip->sample_rate = info.samplerate;
    // Frames count one sample per channel, so 1000 stereo frames need 2000 floats.
    clip->samples.resize(size_t(info.frames) * size_t(info.channels));
    // Reads and returns whole frames, not single floats, hence the multiplication in the final
    // resize.
    sf_count_t got = sf_readf_float(f, clip->samples.data(), info.frames);
    if (got < 0) {
        error = name + ": cannot decode: " + sf_strerror(f);
        return nullptr;
    }
    // A truncated file keeps what could be read.
    clip->samples.resize(size_t(got) * size_t(info.channels));
    return clip;
}

void add_audio_loader(Assets& assets) {
    assets.set_loader<AudioClip>(
        [](Assets& a, const std::string& rel, std::string* err) -> std::shared_ptr<AudioClip> {
            auto file = a.file(rel);
            if (!file) {
                if (err) *err = "'" + rel + "' is not a path inside assets/";
                return nullptr;
            }
            // With an error code, a failed file check yields false instead of throwing, so it is
            // reported as a missing file.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(*file, ec)) {
                if (err) *err = rel + ": no such sound file";
                return nullptr;
            }
            std::string e;
            auto clip = decode_audio(file->string(), rel, e);
            if (!clip && err) *err = e;
            return clip;
        });
}

std::string FieldCodec<std::shared_ptr<AudioClip>>::read(const nlohmann::json& j,
                                                         std::shared_ptr<AudioClip>& v,
                                                         FieldReader& r) {
    // Null and an empty string both clear the field and count as success, since an empty result
    // means no error.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v = nullptr;
        return "";
    }
    if (!j.is_string()) return "expected a sound path, got " + describe_json_type(j);
    Assets* assets = r.assets();
    if (!assets) return "sounds cannot be loaded here";
    std::string err;
    v = assets->get<AudioClip>(j.get<std::string>(), &err);
    return v ? "" : err;
}

nlohmann::json FieldCodec<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& v) {
    if (!v) return nullptr;
    // The path is the name given to decode_audio, which for loaded assets is the one relative to
    // assets/, so it can be read back.
    return v->path;
}

}  // namespace td
