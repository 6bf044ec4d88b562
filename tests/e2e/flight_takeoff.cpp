// The first mission flown as a player would: throttle up on the runway, pull the stick once
// the airplane is fast enough, let go, then close the throttle in the air until it stalls.
// Every input is a real touch on the HUD of the generated Level1 scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/Flying.h"

namespace td {
namespace {

// The joystick handle's lower edge: a finger there holds the stick fully down.
constexpr double kStickBottom = 0.11 * 720;

// A headless Level1 run (with enough life to start) stopped at `seconds`.
Json run_level1(const Json& events, double seconds, Json report = Json::array({kPlane})) {
    Json script = {{"scene", "Level1"},
                   {"profile", {{"health_Index", 30000}, {"level_played", 0}}},
                   {"events", events},
                   {"until", {{"seconds", seconds}}},
                   {"report", report}};
    RunResult r = run_script(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.summary();
}

Json heli(const Json& s) {
    return s["objects"][kPlane]["components"]["HeliController"];
}
double height(const Json& s) {
    return s["objects"][kPlane]["position"][1].get<double>();
}
double speed(const Json& s) {
    return heli(s)["speed"].get<double>();
}
bool gravity(const Json& s) {
    return s["flags"]["HeliController"]["isGravity"].get<bool>();
}

// The flight, stage by stage; each stage's run replays the events of the ones before.
Json throttle_up() {
    // The throttle slides in with the control overlay half a second after the start.
    return Json::array({{{"at", 1.5}, {"slide", kThrottle}, {"to", 1.0}}});
}
Json pull_stick(Json ev) {
    ev.push_back({{"at", 6.5}, {"down", {kStickX, kStickY}}, {"finger", 1}});
    ev.push_back({{"at", 6.6}, {"move", {kStickX, kStickBottom}}, {"finger", 1}});
    return ev;
}
Json release_stick(Json ev) {
    ev.push_back({{"at", 9.5}, {"up", true}, {"finger", 1}});
    return ev;
}
Json close_throttle(Json ev) {
    ev.push_back({{"at", 13.0}, {"slide", kThrottle}, {"to", 0.0}});
    return ev;
}

TEST(Flight, PlayStartsAtOnceButTheThrottleOnlyWorksOnceItIsShown) {
    Json first = run_level1(Json::array(), 2.0 / 60);
    EXPECT_TRUE(first["flags"]["Game_Manager"]["instance"]["isPlaying"]) << first["flags"].dump();
    // At 0.3 s the control overlay is still hidden: the slide presses nothing.
    Json early =
        run_level1({{{"at", 0.3}, {"slide", kThrottle}, {"to", 1.0}}}, 3.0, {kPlane, kThrottle});
    EXPECT_EQ(speed(early), 0.0);
    EXPECT_EQ(early["objects"][kThrottle]["components"]["Slider"]["value"], 0.0);
}

TEST(Flight, FullThrottleRollsPastTakeOffSpeedOnTheGround) {
    const char* readout = "/HUD/GamePlay/Speedometer/SpeedText";
    Json s = run_level1(throttle_up(), 6.5, {kPlane, kThrottle, readout});
    EXPECT_EQ(s["objects"][kThrottle]["components"]["Slider"]["value"], 1.0);
    EXPECT_GT(speed(s), 0.6);
    EXPECT_DOUBLE_EQ(height(s), 2.0) << "still rolling on the runway";
    EXPECT_FALSE(gravity(s));
    // The speed readout shows speed x 280 / 1.5 in three digits.
    char want[8];
    std::snprintf(want, sizeof want, "%03ld", std::lround(speed(s) * 280 / 1.5));
    EXPECT_EQ(s["objects"][readout]["components"]["Text"]["text"], want);
    // The car-style wings have unfolded on the roll.
    EXPECT_TRUE(heli(s)["WingsOpenAnim_once"]);
}

TEST(Flight, StickDownLiftsOffReleasedItFliesOnThrottleClosedItStalls) {
    const Json pulled = pull_stick(throttle_up());
    Json climbing = run_level1(pulled, 9.5);
    EXPECT_EQ(climbing["flags"]["Aircraft_Handle"]["position"][1], -1.0) << "stick fully down";
    EXPECT_LT(heli(climbing)["rot"][0].get<double>(), -5.0) << "nose up";
    EXPECT_GT(height(climbing), 3.0) << "left the runway height of 2 within three seconds";

    const Json released = release_stick(pulled);
    Json cruising = run_level1(released, 13.0);
    EXPECT_EQ(cruising["flags"]["Aircraft_Handle"]["position"], Json({0.0, 0.0}));
    EXPECT_GT(height(cruising), height(climbing));
    EXPECT_GT(speed(cruising), 0.6);
    EXPECT_FALSE(gravity(cruising));

    const Json closed = close_throttle(released);
    Json gliding = run_level1(closed, 20.0);
    EXPECT_LT(speed(gliding), speed(cruising));
    EXPECT_GT(height(gliding), 2.3) << "still in the air before the stall";
    EXPECT_FALSE(gravity(gliding));

    Json stalled = run_level1(closed, 25.0);
    EXPECT_LE(speed(stalled), 0.1);
    EXPECT_TRUE(gravity(stalled));
    EXPECT_LT(height(stalled), height(gliding)) << "falling";
    EXPECT_GT(heli(stalled)["rot"][0].get<double>(), 0.0) << "nose down";
}

TEST(Flight, HoldControlBrakesWhileAFingerIsOnIt) {
    const char* indicator = "/HUD/GamePlay/Hold/HoldIndicator";
    Json ev = throttle_up();
    ev.push_back({{"at", 4.0}, {"hold", "/HUD/GamePlay/Hold"}, {"for", 3.0}});
    Json held = run_level1(ev, 6.5, {kPlane, indicator});
    Json free = run_level1(throttle_up(), 6.5, {kPlane, indicator});
    EXPECT_TRUE(held["objects"][indicator]["shown"]);
    EXPECT_FALSE(free["objects"][indicator]["shown"]);
    EXPECT_LT(speed(held), 0.1);
    EXPECT_GT(speed(free), 0.6);
}

// The keyboard alone, as a script gives it: ten PageUp steps to full throttle, then the Down
// arrow held pulls the stick and the airplane lifts off.
TEST(Flight, KeysAloneFlyTheAirplaneOffTheRunway) {
    Json ev = Json::array();
    for (int i = 0; i < 10; ++i)
        ev.push_back({{"at", 1.5 + 0.1 * i}, {"key", "PageUp"}});
    ev.push_back({{"at", 6.5}, {"hold_key", "Down"}, {"for", 3.0}});
    Json s = run_level1(ev, 9.5, {kPlane, kThrottle});
    EXPECT_NEAR(s["objects"][kThrottle]["components"]["Slider"]["value"].get<double>(), 1.0, 1e-4);
    EXPECT_NEAR(s["flags"]["Aircraft_Handle"]["position"][1].get<double>(), -1.0, 1e-4);
    EXPECT_GT(height(s), 3.0) << "off the runway height of 2";
    EXPECT_GT(speed(s), 0.6);
}

}  // namespace
}  // namespace td
