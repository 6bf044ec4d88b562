// The automatic render scale, fed frame times as a slow or a fast machine would give them, and
// the player's setting through the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/RenderScale.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// Feeds `frames` frames of `ms` each, or of what `cost` gives at the scale the controller
// asked for; returns every scale it answered with.
std::vector<float> feed(RenderScale& rs, double ms, int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        out.push_back(rs.frame(ms));
    return out;
}
template <class Cost>
std::vector<float> feed_by(RenderScale& rs, Cost cost, int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        out.push_back(rs.frame(cost(rs.scale())));
    return out;
}

// How often the answer changed.
int changes(const std::vector<float>& scales) {
    int n = 0;
    for (size_t i = 1; i < scales.size(); ++i)
        n += scales[i] != scales[i - 1];
    return n;
}

// A frame of a heavy world, the cost growing with its pixels, and the upscale's own pass below
// the full resolution.
double heavy_world(float s) {
    return 6 + 30 * s * s + (s < 1 ? 3 : 0);
}
// A cheap world under an expensive HUD: a smaller world saves less than the pass costs.
double cheap_world(float s) {
    return 18 + 2 * s * s + (s < 1 ? 4 : 0);
}

TEST(RenderScale, StartsAtTheFullResolutionOrThePlayersNumber) {
    RenderScale automatic;
    EXPECT_TRUE(automatic.automatic());
    EXPECT_FLOAT_EQ(automatic.start(), 1.0f);
    for (double fixed : {0.4, 0.25, 1.0}) {
        RenderScale rs(fixed);
        EXPECT_FALSE(rs.automatic());
        EXPECT_FLOAT_EQ(rs.start(), float(fixed));
        for (float s : feed(rs, 40, 600))
            EXPECT_FLOAT_EQ(s, float(fixed));
        for (float s : feed(rs, 1, 600))
            EXPECT_FLOAT_EQ(s, float(fixed));
    }
}

TEST(RenderScale, AHeavyWorldStepsDownAsFarAsItNeedsAndNoFurther) {
    RenderScale rs;
    rs.start();
    const std::vector<float> s = feed_by(rs, heavy_world, 3000);
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_LE(s[i], s[i - 1]) << "frame " << i;
    // 39 ms at full size: the first step aims straight at the budget, the next ones follow.
    EXPECT_LT(s[100], 0.75f);
    EXPECT_FLOAT_EQ(s.back(), 0.5f);
    EXPECT_LE(changes(s), 3);
    // The first step waits for the smoothed time to show the slowness.
    EXPECT_FLOAT_EQ(s[40], 1.0f);
}

TEST(RenderScale, AStepThatDoesNotPayIsTakenBackAndJudgedOnceMoreAfterASlowSpell) {
    RenderScale rs;
    rs.start();
    const std::vector<float> s = feed_by(rs, cheap_world, 200);
    // One step, then the lowest, then back to the full resolution.
    EXPECT_EQ(changes(s), 3);
    EXPECT_LT(*std::min_element(s.begin(), s.end()), 0.51f);
    EXPECT_FLOAT_EQ(s.back(), 1.0f);
    // Two slow seconds later the lowest is judged once more, and taken back for good.
    EXPECT_EQ(changes(feed_by(rs, cheap_world, 5000)), 2);
    EXPECT_FLOAT_EQ(rs.scale(), 1.0f);
    EXPECT_EQ(changes(feed_by(rs, cheap_world, 5000)), 0);
    // A new scene tries again.
    EXPECT_FLOAT_EQ(rs.start(), 1.0f);
    EXPECT_GT(changes(feed_by(rs, cheap_world, 500)), 0);
}

// What a scene shows may change without a load: a panel opens over a cheap world after a heavy
// one sent the scale to the lowest, or the runway's cheap world turns heavy in flight after a
// step down did not pay there. A slow spell then asks once for a second opinion, kept while it
// pays. A world that still pays at the lowest goes back to it.
TEST(RenderScale, ASlowSpellAsksOnceForASecondOpinionEitherWay) {
    struct Case {
        const char* name;
        double (*before)(float);
        int frames;
        float settled;
        double (*after)(float);
        float end;
    };
    const Case cases[] = {
        {"a panel over the world", heavy_world, 1000, 0.5f, cheap_world, 1.0f},
        {"the runway left behind", cheap_world, 200, 1.0f, heavy_world, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScale rs;
        rs.start();
        feed_by(rs, c.before, c.frames);
        ASSERT_FLOAT_EQ(rs.scale(), c.settled);
        const std::vector<float> s = feed_by(rs, c.after, 3000);
        EXPECT_FLOAT_EQ(s.back(), c.end);
        EXPECT_EQ(changes(s), 1);
        EXPECT_EQ(changes(feed_by(rs, c.after, 3000)), 0);
    }

    RenderScale slow;
    slow.start();
    const auto very_heavy = [](float s) { return 6 + 60 * s * s + (s < 1 ? 3 : 0); };
    const std::vector<float> t = feed_by(slow, very_heavy, 3000);
    EXPECT_FLOAT_EQ(t.back(), 0.5f);
    EXPECT_LE(changes(t), 4);  // down, perhaps once up to check, down again
}

TEST(RenderScale, AFastFrameClimbsBackToTheFullResolution) {
    RenderScale rs;
    rs.start();
    feed_by(rs, heavy_world, 3000);  // down to the lowest
    const std::vector<float> s = feed(rs, 4, 5000);
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_GE(s[i], s[i - 1]) << "frame " << i;
    EXPECT_FLOAT_EQ(s.back(), 1.0f);
}

TEST(RenderScale, AFrameTimeNearTheBudgetDoesNotFlicker) {
    // 15 ms frames: under the budget, but a step up would expect more than 80 % of it; the
    // scale must hold still, neither climbing into slow frames nor falling back.
    RenderScale rs;
    rs.start();
    feed_by(rs, heavy_world, 3000);  // down to the lowest, where there is room to climb
    const std::vector<float> s = feed(rs, 15, 3000);
    EXPECT_EQ(changes(s), 0);

    // Alternating fast and slow frames that average under the budget do not move it either.
    std::vector<float> mixed;
    for (int i = 0; i < 3000; ++i)
        mixed.push_back(rs.frame(i % 2 ? 18 : 13));
    EXPECT_EQ(changes(mixed), 0);
}

TEST(RenderScale, OneHitchDoesNotLowerTheScale) {
    RenderScale rs;
    rs.start();
    feed(rs, 10, 200);
    rs.frame(90);  // a scene load
    const std::vector<float> s = feed(rs, 10, 200);
    EXPECT_EQ(changes(s), 0);
    EXPECT_FLOAT_EQ(s.back(), 1.0f);
}

TEST(RenderScale, HeldItStaysAndAStartBeginsAgainAtTheFullResolution) {
    RenderScale rs;
    rs.start();
    rs.hold(true);
    for (float s : feed(rs, 40, 600))
        EXPECT_FLOAT_EQ(s, 1.0f);
    rs.hold(false);
    feed_by(rs, heavy_world, 600);
    EXPECT_LT(rs.scale(), 0.8f);
    EXPECT_FLOAT_EQ(rs.start(), 1.0f);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// The setting through the real program: the player's settings file fixes the scale the window
// draws its world at, as the frame-time log shows; a bad value is named and the automatic
// scale (1 for a small window) is used.
TEST(RenderScaleSetting, ThePlayersFileSetsTheWindowsScale) {
    if (!testing::has_display()) GTEST_SKIP() << "no display; run under xvfb-run";
    struct Case {
        const char* value;
        const char* column;
        const char* warning;
    } cases[] = {
        {"0.5", "0.500", ""},
        {"\"auto\"", "1.000", ""},
        {"7", "1.000", "render_scale: expected \"auto\" or a number from 0.25 to 1, got 7"},
    };
    for (const Case& c : cases) {
        TempDir dir{"td-render-scale"};
        dir.write("config/touchdown/settings.json",
                  std::string(R"({"render_scale": )") + c.value + "}");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.push_back(*e);
        env.push_back("XDG_CONFIG_HOME=" + (dir.path / "config").string());
        const fs::path log = dir.path / "frames.csv";
        const RunResult r = touchdown(
            {"--scene", "Menu", "--size", "320x240", "--unpaced", "--frames", "3", "--no-ads",
             "--profile", (dir.path / "p.json").string(), "--frame-times", log.string()},
            &env);
        ASSERT_EQ(r.exit_code, 0) << c.value << ": " << r.err;
        std::ifstream in(log);
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        EXPECT_EQ(last.substr(last.rfind(',') + 1), c.column) << c.value;
        if (*c.warning) {
            EXPECT_NE(r.err.find("settings.json: " + std::string(c.warning)), std::string::npos)
                << r.err;
        }
    }
}

}  // namespace
}  // namespace td
