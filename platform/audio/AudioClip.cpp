/*
 * Turns sound files into AudioClip objects and connects them to asset loading and scene fields. A
 * path read from a scene goes through read() to the Assets loader, which resolves it inside
 * assets/ and passes the file to decode_audio(). Failures come back as a null clip with a message,
 * and an empty message means success.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Assets.h"
#include "platform/core/ReadFile.h"
#include "platform/core/WavFile.h"

namespace td {

std::shared_ptr<AudioClip> decode_audio(const std::string& file, const std::string& name,
                                        std::string& error) {
    std::string bytes;
    if (std::string e = read_regular_file(file, bytes, kMaxSoundFileBytes); !e.empty()) {
        error = name + ": " + e;
        return nullptr;
    }
    WavSound wav;
    if (std::string e = decode_wav(bytes, wav); !e.empty()) {
        error = name + ": " + e;
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    // The name is kept as the clip's path because write() puts it back into the scene; a clip
    // loaded through Assets therefore saves under the same relative path.
    clip->path = name;
    clip->channels = wav.channels;
    clip->sample_rate = wav.sample_rate;
    clip->samples = std::move(wav.samples);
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
            std::string e;
            auto clip = decode_audio(file->string(), rel, e);
            if (!clip && err) *err = e;
            return clip;
        });
}

std::string FieldCodec<std::shared_ptr<AudioClip>>::read(const nlohmann::json& j,
                                                         std::shared_ptr<AudioClip>& v,
                                                         FieldReader& r) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v = nullptr;
        return "";
    }
    if (!j.is_string()) return "expected a sound path, got " + describe_json_type(j);
    Assets* assets = r.assets();
    if (!assets) return "sounds cannot be loaded here";
    std::string err;
    v = assets->get<AudioClip>(j.get<std::string>(), &err);
    // A failed load has already replaced the field's old value with null, whereas the two error
    // returns above leave it untouched.
    return v ? "" : err;
}

nlohmann::json FieldCodec<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& v) {
    if (!v) return nullptr;
    return v->path;
}

}  // namespace td
