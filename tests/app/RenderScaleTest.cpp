// The automatic render scale, fed frame times as a slow or a fast machine would give them, and
// the player's setting through the program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/RenderScale.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// Feeds `frames` frames of `ms` each; returns every scale the controller answered with.
std::vector<float> feed(RenderScale& rs, double ms, int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        out.push_back(rs.frame(ms));
    return out;
}

// How often the answer changed.
int changes(const std::vector<float>& scales) {
    int n = 0;
    for (size_t i = 1; i < scales.size(); ++i)
        n += scales[i] != scales[i - 1];
    return n;
}

TEST(RenderScale, StartsAtAboutAMegapixelOfWorld) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {
        {2400, 1080, 0.621f},                     // a phone: near 0.6
        {1920, 1080, 0.694f}, {1280, 720, 1.0f},  // already under a megapixel
        {1024, 768, 1.0f},    {320, 240, 1.0f},
        {15360, 8640, 0.25f},  // never below the smallest scale
        {0, 0, 1.0f},          // a window not yet sized
    };
    for (const auto& c : cases) {
        RenderScale rs;
        EXPECT_NEAR(rs.start(c.w, c.h), c.scale, 0.001f) << c.w << "x" << c.h;
    }
}

TEST(RenderScale, AFixedScaleStaysWhateverTheFrameTime) {
    RenderScale rs(0.4);
    EXPECT_FALSE(rs.automatic());
    EXPECT_FLOAT_EQ(rs.start(2400, 1080), 0.4f);
    for (float s : feed(rs, 40, 600))
        EXPECT_FLOAT_EQ(s, 0.4f);
    for (float s : feed(rs, 1, 600))
        EXPECT_FLOAT_EQ(s, 0.4f);
}

TEST(RenderScale, ASlowMachineStepsDownToTheLowestAndNoFurther) {
    RenderScale rs;
    rs.start(2400, 1080);
    const std::vector<float> s = feed(rs, 30, 2000);
    // Down in steps, each once the frames had settled, never up again.
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_LE(s[i], s[i - 1]) << "frame " << i;
    EXPECT_FLOAT_EQ(s.back(), 0.5f);
    EXPECT_EQ(changes(s), 3);  // 0.62, 0.57, 0.52, then 0.5
    // The first step waits for the smoothed time to show the slowness.
    EXPECT_FLOAT_EQ(s[40], s[0]);
}

TEST(RenderScale, AFastMachineClimbsBackToTheCeilingButNotPastIt) {
    RenderScale rs;
    rs.start(2400, 1080);
    feed(rs, 30, 2000);  // down to the lowest
    const std::vector<float> s = feed(rs, 4, 5000);
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_GE(s[i], s[i - 1]) << "frame " << i;
    EXPECT_NEAR(s.back(), 0.621f, 0.001f);
}

TEST(RenderScale, AFrameTimeNearTheBudgetDoesNotFlicker) {
    // 15 ms frames: under the budget, but a step up would expect more than 80 % of it; the
    // scale must hold still, neither climbing into slow frames nor falling back.
    RenderScale rs;
    rs.start(1920, 1080);
    feed(rs, 30, 2000);  // down to the lowest, where there is room to climb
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
    rs.start(2400, 1080);
    feed(rs, 10, 200);
    const float before = rs.scale();
    rs.frame(90);  // a scene load
    const std::vector<float> s = feed(rs, 10, 200);
    EXPECT_EQ(changes(s), 0);
    EXPECT_FLOAT_EQ(s.back(), before);
}

TEST(RenderScale, HeldItStaysAndANewScreenSizeStartsOver) {
    RenderScale rs;
    rs.start(2400, 1080);
    rs.hold(true);
    for (float s : feed(rs, 40, 600))
        EXPECT_NEAR(s, 0.621f, 0.001f);
    rs.hold(false);
    feed(rs, 40, 600);
    EXPECT_LT(rs.scale(), 0.6f);
    // Turned to a small window, the world is drawn at full size again.
    EXPECT_FLOAT_EQ(rs.start(1280, 720), 1.0f);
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
