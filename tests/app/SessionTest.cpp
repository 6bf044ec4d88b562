// One session serves the window and headless runs: the keys a player presses in the window
// and a script's key events move the same controls, frame for frame; and what a headless
// summary says of the scene it ran.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/HeadlessGame.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

const char* kPlane = "/Airplanes/Plane0";
const char* kThrottle = "/HUD/GamePlay/Throttle";
// Given to both runs; a different starting profile on either side would spoil the exact
// comparisons.
const Json kProfile = {{"health_Index", 30000}, {"level_played", 0}};

// Keys by frame: four PageUp taps once the throttle has slid in, then Left held for a second.
struct KeyAt {
    // Counted from 0 at 60 frames a second, so frame 90 is 1.5 s in the script.
    int frame;
    const char* key;
    bool down;
};
// R stands in for one of the four throttle taps: PageUp at 90, 96 and 108 plus R at 102 make the
// four steps of 0.1 that the slider check expects.
const KeyAt kKeys[] = {{90, "PageUp", true},  {91, "PageUp", false},  {96, "PageUp", true},
                       {97, "PageUp", false}, {102, "R", true},       {103, "R", false},
                       {108, "PageUp", true}, {109, "PageUp", false}, {180, "Left", true},
                       {240, "Left", false}};
// Lies between Left's press at 180 and its release at 240, so the stick is measured while
// deflected and the window loop never reaches the release.
constexpr int kFrames = 200;  // Left is still held

// Plays one key table by two routes, as timed script events in the program and as direct key calls
// on a session in this process, then compares the two summaries.
TEST(Session, ScriptKeysMoveTheThrottleAndStickExactlyAsTheWindowsKeysDo) {
    // The script, run by the program.
    Json events = Json::array();
    for (const KeyAt& k : kKeys) {
        // Releases have no event of their own: "key" is a whole tap, and the hold carries its
        // length, 1.0 s for the 60 frames from 180 to 240.
        if (!k.down) continue;
        if (std::string(k.key) == "Left")
            events.push_back({{"at", k.frame / 60.0}, {"hold_key", k.key}, {"for", 1.0}});
        else
            events.push_back({{"at", k.frame / 60.0}, {"key", k.key}});
    }
    RunResult scripted = run_script({{"scene", "Level1"},
                                     {"profile", kProfile},
                                     {"events", events},
                                     {"until", {{"frames", kFrames}}},
                                     {"report", {kPlane, kThrottle}}});
    ASSERT_EQ(scripted.exit_code, 0) << scripted.err;
    const Json a = scripted.summary();

    // The same keys as the window hands them to the session.
    testing::HeadlessGame window;
    testing::GameSetup setup;
    setup.script = {{"profile", kProfile}};
    ASSERT_EQ(window.load_file(fs::path(TD_ASSETS_DIR) / "scenes" / "Level1.json", setup), "");
    for (int f = 0; f < kFrames; ++f) {
        // Keys go in before the step of their frame, so that step already sees them, as it does a
        // script event timed at f / 60. Delivering them after it would put this run a frame
        // behind.
        for (const KeyAt& k : kKeys)
            if (k.frame == f) window.session().key(k.key, k.down);
        window.step();
    }
    const Json b = window.summary({kPlane, kThrottle});

    // The tolerance applies only to the expected 0.4. Between the two runs the value must be
    // exactly equal, as must the stick, position and speed below.
    const Json& slider = a["objects"][kThrottle]["components"]["Slider"]["value"];
    EXPECT_NEAR(slider.get<double>(), 0.4, 1e-4) << "four steps of a tenth";
    EXPECT_EQ(b["objects"][kThrottle]["components"]["Slider"]["value"], slider);
    const Json& stick = a["flags"]["Aircraft_Handle"]["position"];
    EXPECT_NEAR(stick[0].get<double>(), -1.0, 1e-4) << "Left pushes the stick to its left edge";
    EXPECT_EQ(b["flags"]["Aircraft_Handle"]["position"], stick);
    EXPECT_EQ(b["objects"][kPlane]["position"], a["objects"][kPlane]["position"]);
    EXPECT_EQ(b["objects"][kPlane]["components"]["HeliController"]["speed"],
              a["objects"][kPlane]["components"]["HeliController"]["speed"]);
}

// Gives one object per case a rotation and reads it back from the summary. The last case, already
// in range, must come back as the same three angles, not as another triple for the same
// orientation.
TEST(Summary, EulerAnglesAreGivenFromZeroUpToButNot360) {
    struct Case {
        Vec3 rotation, euler;
    };
    const Case cases[] = {
        {{0, -1e-5f, 0}, {0, 0, 0}},  // 359.99999 would round to 360
        {{-30, 0, 0}, {330, 0, 0}},   // below zero turns round
        {{0, 360, 0}, {0, 0, 0}},     // a full turn is none
        {{10, 200, 350}, {10, 200, 350}},
    };
    Json objects = Json::array();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Vec3 r = cases[i].rotation;
        // The index in the name ties an object to its case: case 2 becomes "O2" and is reported as
        // "/O2".
        objects.push_back({{"name", "O" + std::to_string(i)}, {"rotation", {r.x, r.y, r.z}}});
    }
    testing::HeadlessGame g;
    ASSERT_EQ(g.load_text(Json{{"objects", objects}}.dump()), "");
    g.step();
    std::vector<std::string> report;
    for (size_t i = 0; i < std::size(cases); ++i)
        report.push_back("/O" + std::to_string(i));
    const Json s = g.summary(report);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Json& e = s["objects"][report[i]]["euler"];
        const Vec3 want = cases[i].euler;
        SCOPED_TRACE(report[i] + " " + e.dump());
        // Needed beside the tolerance checks below, which would accept -0.0005 where 0 is wanted.
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(e[k].get<double>(), 0.0);
            EXPECT_LT(e[k].get<double>(), 360.0);
        }
        EXPECT_NEAR(e[0].get<double>(), want.x, 1e-3);
        EXPECT_NEAR(e[1].get<double>(), want.y, 1e-3);
        EXPECT_NEAR(e[2].get<double>(), want.z, 1e-3);
    }
}

// Each scene has one stick under its own name, so a stick left over from the first scene would
// show in the list after the change.
TEST(Summary, JoysticksListOnlyTheSticksOfTheSceneThatRuns) {
    auto stick_scene = [](const std::string& name) {
        return Json{
            {"objects",
             {{{"name", name},
               {"components", {{{"class", "ScreenImage"}}, {{"class", "Aircraft_Handle"}}}}}}}}
            .dump();
    };
    testing::HeadlessGame g;
    ASSERT_EQ(g.load({{"First", stick_scene("StickA")}, {"Second", stick_scene("StickB")}}), "");
    g.step(2);
    EXPECT_EQ(g.summary()["flags"]["Aircraft_Handle"]["joysticks"], Json({"/StickA"}));
    g.runtime().request_scene({"Second"});
    // The change is only requested above and takes effect while stepping. The scene name is
    // asserted first, so a load that did not happen is not mistaken for a stale list.
    g.step(3);
    ASSERT_EQ(g.runtime().scene_name, "Second");
    EXPECT_EQ(g.summary()["flags"]["Aircraft_Handle"]["joysticks"], Json({"/StickB"}));
}

}  // namespace
}  // namespace td
