#pragma once
// WAV sounds, the one sound format the game ships. A RIFF/WAVE file holds a "fmt " chunk
// (PCM of 8, 16, 24 or 32 bits, or 32- or 64-bit floats; WAVE_FORMAT_EXTENSIBLE naming one of
// those) and a "data" chunk of interleaved frames. Every size the header claims is checked
// against the bytes that are there: a data chunk claiming more than the file holds is cut to
// what is present, and a clip longer than kMaxClipSeconds is refused before anything is
// decoded, so a header can never size a buffer on its own.
#include <string>
#include <string_view>
#include <vector>

namespace td {

inline constexpr double kMaxClipSeconds = 600;  // ten minutes

struct WavSound {
    int channels = 0;
    int sample_rate = 0;
    long long frames = 0;        // frames present (after cutting a short data chunk)
    std::vector<float> samples;  // interleaved, -1..1; left empty by header_only
};

// Reads the WAV in `bytes`. Returns "" or what is wrong ("not a WAV file (it is FLAC)",
// "the fmt chunk is cut short", ...). With header_only the samples are not decoded.
std::string decode_wav(std::string_view bytes, WavSound& out, bool header_only = false);

}  // namespace td
