// What a player hears of a mission, through the headless run's recording backend: the start
// cues, a crash, a landing, and a mission with sound effects switched off. The mixed sound is
// written too, and must not clip.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/Flying.h"

namespace td {
namespace {

// Plays a mission headless with its mixed sound recorded to a file, then judges it from two sides.
// The run's summary lists which clips were started, and the loudest sample of the recording shows
// whether they can be heard without clipping. Each test picks a flight script long enough to reach
// its crash or landing, then counts the one-shot clips by path. Both results are gathered before
// the temporary folder with the recording goes away.
struct Heard {
    Json summary;
    float peak = 0;  // of the mixed sound
};

// Keys in more_profile overwrite those of the standard mission profile, so a test names only the
// settings it changes. The checks in here are EXPECTs because gtest's ASSERTs can only be used in
// functions that return void.
Heard run(const Json& events, double seconds, const Json& more_profile = Json::object()) {
    Json profile = mission_profile();
    profile.update(more_profile);
    TempDir dir;
    const std::string wav = (dir.path / "heard.wav").string();
    RunResult r = run_script({{"scene", "Level1"},
                              {"profile", profile},
                              {"events", events},
                              {"until", {{"seconds", seconds}}}},
                             {"--record-audio", wav});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Heard h;
    h.summary = r.summary();
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << wav;
    // Without a readable recording the peak stays 0, which passes an upper bound but fails the
    // lower one in the crash test.
    if (!f) return h;
    // A frame holds one sample per channel, so the buffer needs frames times channels, the same
    // item count sf_read_float takes.
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_read_float(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
    EXPECT_NEAR(double(info.frames) / info.samplerate, seconds, 0.1);
    for (float s : samples)
        h.peak = std::max(h.peak, std::abs(s));
    return h;
}

// The one-shots heard, in order (sources' own loops aside).
std::vector<std::string> one_shots(const Json& s) {
    std::vector<std::string> out;
    for (const Json& p : s["sounds"])
        if (p.contains("point")) out.push_back(p["clip"]);
    return out;
}

int times(const std::vector<std::string>& v, const std::string& clip) {
    return int(std::count(v.begin(), v.end(), clip));
}

TEST(MissionSound, TheStartCuesComeInOrderOverTheMusicAndACrashExplodesOnce) {
    Heard h = run(into_the_hill(), 62);
    const auto shots = one_shots(h.summary);
    // Stops the test here if fewer than two clips were heard, since the next lines index the first
    // two.
    ASSERT_GE(shots.size(), 2u);
    EXPECT_EQ(shots[0], "sounds/voice/increase_speed.wav");
    EXPECT_EQ(shots[1], "sounds/voice/follow_the_route_line.wav");
    EXPECT_EQ(times(shots, "sounds/explosion.wav"), 1);
    EXPECT_EQ(times(shots, "sounds/mission_failed.wav"), 1);
    bool music = false;
    for (const Json& p : h.summary["sounds"])
        if (p["clip"] == "sounds/music_loop.wav") music = true;
    EXPECT_TRUE(music);
    EXPECT_GT(h.peak, 0.3f) << "heard at the listener, not far away";
    EXPECT_LT(h.peak, 0.99f) << "the explosion and the failed jingle together do not clip";
}

TEST(MissionSound, ALandingIsAnnouncedOnce) {
    Heard h = run(circuit_and_landing(), 128);
    const auto shots = one_shots(h.summary);
    EXPECT_EQ(times(shots, "sounds/voice/landed_successfully.wav"), 1);
    EXPECT_EQ(times(shots, "sounds/mission_complete.wav"), 1);
    EXPECT_EQ(times(shots, "sounds/explosion.wav"), 0);
    EXPECT_LT(h.peak, 0.99f);
}

TEST(MissionSound, WithSoundEffectsOffOnlyTheMusicIsHeard) {
    Heard h = run(into_the_hill(), 62, {{"SFX", 0}});
    EXPECT_TRUE(one_shots(h.summary).empty());
    for (const Json& p : h.summary["sounds"]) {
        // The music is the one clip allowed to sound; an entry without a "muted" key counts as
        // audible and fails.
        if (p["clip"] == "sounds/music_loop.wav") continue;
        EXPECT_TRUE(p.value("muted", false)) << p.dump() << ": starts muted, then paused";
    }
    EXPECT_TRUE(h.summary["flags"]["Game_Manager"]["isFailed"]) << "the crash happened, unheard";
}

}  // namespace
}  // namespace td
