// Sounds from damaged or hostile files, loaded as a scene loads them: refused with their path,
// never sized by their header.
#include <sys/stat.h>

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

std::string le(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// A WAV of PCM samples: `data_claim` is what the data chunk says it holds.
std::string wav(int channels, int rate, int bits, const std::string& samples,
                uint64_t data_claim = ~0ull) {
    const int block = channels * bits / 8;
    std::string fmt =
        le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * block, 4) + le(block, 2) + le(bits, 2);
    const uint64_t claim = data_claim == ~0ull ? samples.size() : data_claim;
    std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" + le(claim, 4) + samples;
    return "RIFF" + le(body.size(), 4) + body;
}

std::shared_ptr<AudioClip> load(const TempDir& dir, const std::string& rel, std::string& err) {
    Assets assets(dir.path);
    add_audio_loader(assets);
    err.clear();
    return assets.get<AudioClip>(rel, &err);
}

TEST(Wav, DecodesTheSampleFormatsItTakes) {
    TempDir d;
    d.write("sounds/s16.wav", wav(1, 22050, 16, le(0x4000, 2) + le(0x8000, 2)));
    d.write("sounds/u8.wav", wav(2, 8000, 8, std::string("\x80\xC0", 2)));
    d.write("sounds/s24.wav", wav(1, 44100, 24, le(0xC00000, 3)));
    std::string err;
    auto s16 = load(d, "sounds/s16.wav", err);
    ASSERT_TRUE(s16) << err;
    EXPECT_EQ(s16->sample_rate, 22050);
    EXPECT_EQ(s16->samples, (std::vector<float>{0.5f, -1.0f}));
    auto u8 = load(d, "sounds/u8.wav", err);
    ASSERT_TRUE(u8) << err;
    EXPECT_EQ(u8->channels, 2);
    EXPECT_EQ(u8->samples, (std::vector<float>{0.0f, 0.5f}));
    auto s24 = load(d, "sounds/s24.wav", err);
    ASSERT_TRUE(s24) << err;
    EXPECT_EQ(s24->samples, (std::vector<float>{-0.5f}));
}

TEST(Wav, HostileFilesAreRefusedWithTheirPath) {
    TempDir d;
    // A 131-byte FLAC stream whose STREAMINFO claims 2^36 samples.
    std::string flac = "fLaC" + std::string("\x80\x00\x00\x22", 4) + std::string(10, '\0') +
                       std::string("\x0A\xC4\x40\xF0\x00\x00\x00\x00", 8) + std::string(16, 'x');
    flac.resize(131, '\0');
    d.write("sounds/flac.wav", flac);
    d.write("sounds/short_fmt.wav", "RIFF" + le(20, 4) + "WAVEfmt " + le(16, 4) + "abcd");
    d.write("sounds/adpcm.wav", [] {
        std::string w = wav(1, 8000, 16, "abcd");
        w[20] = 2;  // MS ADPCM
        return w;
    }());
    d.write("sounds/six.wav", wav(6, 8000, 16, std::string(12, '\0')));
    // Eleven minutes of 8-bit mono at 1000 Hz: over the ten-minute cap.
    d.write("sounds/long.wav", wav(1, 1000, 8, std::string(660000, '\x80')));
    ASSERT_EQ(mkfifo((d.path / "sounds/fifo.wav").c_str(), 0600), 0);
    struct Case {
        std::string rel, error;
    } cases[] = {
        {"sounds/flac.wav",
         "sounds/flac.wav: not a WAV file (it is FLAC); only WAV sounds are played"},
        {"sounds/short_fmt.wav", "sounds/short_fmt.wav: the fmt chunk is cut short"},
        {"sounds/adpcm.wav",
         "sounds/adpcm.wav: sample format 2 is not PCM or float (compressed WAV is not played)"},
        {"sounds/six.wav",
         "sounds/six.wav: has 6 channels; only mono and stereo sounds are supported"},
        {"sounds/long.wav", "sounds/long.wav: is 660 seconds long, more than 600 s"},
        {"sounds/fifo.wav",
         "sounds/fifo.wav: is not a regular file (a pipe, a device or a socket)"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(load(d, c.rel, err)) << c.rel;
        EXPECT_EQ(err, c.error);
    }
}

// A data chunk claiming 4 GB (2^30 stereo frames) in a file of a few bytes holds what is there.
TEST(Wav, AClaimedLengthIsCutToTheFile) {
    TempDir d;
    d.write("sounds/claims.wav",
            wav(2, 44100, 16, le(0x4000, 2) + le(0x4000, 2) + "x", 0xFFFFFFFFull));
    std::string err;
    auto clip = load(d, "sounds/claims.wav", err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->frames(), 1u);
}

}  // namespace
}  // namespace td
