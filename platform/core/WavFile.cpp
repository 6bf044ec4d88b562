/*
 * Turns the bytes of a WAV file into interleaved float samples, or into an error text; an empty
 * text means success. decode_wav walks the RIFF chunks in file order, takes the sample layout from
 * the fmt chunk, checks it when the data chunk turns up and returns there, so whatever follows the
 * first data chunk is not read. The small readers above it do no bounds checks and rely on
 * decode_wav having compared sizes first.
 */
#include "platform/core/WavFile.h"

#include <cstdint>
#include <cstring>

namespace td {

namespace {

// Going through unsigned char keeps bytes from 0x80 up from sign-extending, and widening before
// the shift keeps the top byte out of the sign bit of an int. Bytes 44 AC 00 00 give 0xAC44 =
// 44100.
uint32_t u32(std::string_view b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(std::string_view b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return uint16_t(p[0] | p[1] << 8);
}

// What a file that is not a WAV is, so that the message can say so.
std::string what_it_is(std::string_view b) {
    auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
    if (starts("fLaC")) return " (it is FLAC)";
    if (starts("OggS")) return " (it is Ogg)";
    // Without an ID3 tag, MP3 data starts with a frame sync of eleven set bits: 0xFF, then the top
    // three bits of the next byte.
    if (starts("ID3") || (b.size() >= 2 && uint8_t(b[0]) == 0xFF && (uint8_t(b[1]) & 0xE0) == 0xE0))
        return " (it is MP3)";
    if (starts("RIFF")) return " (a RIFF file of another kind)";
    return "";
}

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Expects a format and bit depth that decode_wav has accepted: a float that is not 32 bits is read
// as 64, and the default case is 32-bit PCM. Float values pass through unclamped.
float sample(const unsigned char* p, uint16_t format, int bits) {
    if (format == kFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return float(d);
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 255 gives about
            // 0.992.
            return (int(p[0]) - 128) / 128.0f;
        case 16:
            return float(int16_t(uint16_t(p[0] | p[1] << 8))) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the shift back down carries the
            // sign: 00 00 80 becomes -8388608, which is -1.
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
            return float(double(v >> 8) / 8388608.0);
        }
        default: {
            int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
            return float(double(v) / 2147483648.0);
        }
    }
}

}  // namespace

std::string decode_wav(std::string_view b, WavSound& out, bool header_only) {
    // Cleared first and filled only after every check has passed, so an error leaves a default
    // sound.
    out = {};
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return "not a WAV file" + what_it_is(b) + "; only WAV sounds are played";
    bool have_fmt = false;
    uint16_t format = 0, channels = 0, bits = 0, block = 0;
    uint32_t rate = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const uint64_t size = u32(b, at + 4);
        const size_t body = at + 8;
        const uint64_t left = b.size() - body;
        if (id == "fmt ") {
            if (size < 16 || size > left) return "the fmt chunk is cut short";
            format = u16(b, body);
            channels = u16(b, body + 2);
            rate = u32(b, body + 4);
            block = u16(b, body + 12);
            bits = u16(b, body + 14);
            if (format == kExtensible) {
                if (size < 40) return "the extensible fmt chunk is cut short";
                format = u16(b, body + 24);  // the first two bytes of the sub-format GUID
            }
            have_fmt = true;
        } else if (id == "data") {
            if (!have_fmt) return "the data chunk comes before the fmt chunk";
            if (format != kPcm && format != kFloat)
                return "sample format " + std::to_string(format) +
                       " is not PCM or float (compressed WAV is not played)";
            const bool pcm_bits =
                format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool float_bits = format == kFloat && (bits == 32 || bits == 64);
            if (!pcm_bits && !float_bits)
                return std::to_string(bits) + "-bit samples are not supported";
            if (channels != 1 && channels != 2)
                return "has " + std::to_string(channels) +
                       " channels; only mono and stereo sounds are supported";
            if (rate < 1000 || rate > 384000)
                return "sample rate " + std::to_string(rate) + " is out of range (1000 to 384000)";
            // Also makes block at least 1 for the division below; 16-bit stereo needs 2 * 2 = 4.
            if (block != channels * (bits / 8)) return "the frame size does not match the samples";
            // A writer that could not seek back leaves the length open: the file's end decides.
            const uint64_t present = size < left ? size : left;
            // Rounds down, dropping an incomplete last frame: 10 bytes at 4 per frame give 2.
            const uint64_t frames = present / block;
            if (double(frames) > kMaxClipSeconds * rate)
                return "is " + std::to_string(frames / rate) + " seconds long, more than " +
                       std::to_string(int(kMaxClipSeconds)) + " s";
            out.channels = channels;
            out.sample_rate = int(rate);
            out.frames = (long long)frames;
            if (!header_only) {
                const size_t n = size_t(frames) * channels;
                out.samples.resize(n);
                const auto* p = reinterpret_cast<const unsigned char*>(b.data() + body);
                const int step = bits / 8;
                for (size_t i = 0; i < n; ++i)
                    out.samples[i] = sample(p + i * step, format, bits);
            }
            return "";
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
        if (size > left) break;
    }
    return have_fmt ? "has no data chunk" : "has no fmt chunk";
}

}  // namespace td
