#pragma once
// A sound as decoded samples: a mono or stereo WAV file under assets/ (see WavFile.h for what
// is accepted), decoded once into interleaved floats in -1..1.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace td {

class Assets;

struct AudioClip {
    std::string path;  // relative to assets/ (or the file name when decoded directly)
    int channels = 1;  // 1 or 2
    int sample_rate = 44100;
    std::vector<float> samples;  // interleaved, frames * channels

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double length_seconds() const { return sample_rate > 0 ? double(frames()) / sample_rate : 0; }
};

// Decodes `file` (a regular file of at most kMaxSoundFileBytes); null with "name: what is
// wrong" in error. `name` is what messages call it.
std::shared_ptr<AudioClip> decode_audio(const std::string& file, const std::string& name,
                                        std::string& error);

// Lets assets.get<AudioClip>("sounds/click.wav") work.
void add_audio_loader(Assets& assets);

// An audio clip field in a scene file: its asset path, or null (or "") for none.
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "audio clip"; }
    static std::string read(const nlohmann::json& j, std::shared_ptr<AudioClip>& v, FieldReader& r);
    static nlohmann::json write(const std::shared_ptr<AudioClip>& v);
};

}  // namespace td
