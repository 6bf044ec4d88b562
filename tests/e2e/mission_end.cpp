// How a mission ends, flown as a player would in the generated scenes: into a hill, onto the
// sea, out of the mission area, and a take-off, circuit and landing that completes it. Every
// input is a real touch on the HUD: the throttle slider and the joystick handle.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

constexpr double kW = 1280, kH = 720;
// The joystick handle's centre at rest, and its travel (half its size) for a full stick.
constexpr double kStickX = 0.78 * kW + 0.075 * kW;
constexpr double kStickY = 0.11 * kH + 0.075 * kW;
constexpr double kTravel = 0.075 * kW;

const char* kPlane = "/Airplanes/Plane0";
const char* kThrottle = "/HUD/GamePlay/Throttle";

// A finger on the stick from `at` for `seconds`, held at (x, y) of full travel (y -1: pull).
void stick(Json& ev, double at, double x, double y, double seconds) {
    ev.push_back({{"at", at}, {"down", {kStickX, kStickY}}, {"finger", 1}});
    ev.push_back({{"at", at + 0.05},
                  {"move", {kStickX + x * kTravel, kStickY + y * kTravel}},
                  {"finger", 1}});
    ev.push_back({{"at", at + seconds}, {"up", true}, {"finger", 1}});
}

// Full throttle once the controls are shown, and a two-second pull that lifts the airplane off
// the runway and levels it at about 7 units.
Json take_off(double pull = 2) {
    Json ev = Json::array({{{"at", 1.5}, {"slide", kThrottle}, {"to", 1.0}}});
    stick(ev, 7, 0, -1, pull);
    return ev;
}

Json run(const std::string& scene, const Json& events, double seconds, const Json& report) {
    TempDir dir;
    const fs::path file = dir.path / "script.json";
    Json script = {{"scene", scene},
                   {"profile", {{"health_Index", 30000}, {"level_played", 0}, {"p_Cash", 100}}},
                   {"events", events},
                   {"until", {{"seconds", seconds}}},
                   {"report", report}};
    std::ofstream(file) << script.dump();
    RunResult r = touchdown({"--headless", "--script", file.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.summary();
}

const Json& manager(const Json& s) {
    return s["flags"]["Game_Manager"];
}
const Json& crash(const Json& s) {
    return s["flags"]["collisionDetect"];
}
const Json& position(const Json& s) {
    return s["objects"][kPlane]["position"];
}
bool shown(const Json& s, const char* path) {
    const Json& o = s["objects"][path];
    return o.is_object() && o["shown"].get<bool>();
}

TEST(MissionEnd, FlyingIntoAHillExplodesAndFails) {
    // Level at about 14, then a few degrees left: the massif's flank north-west of the runway.
    Json ev = take_off(5);
    stick(ev, 16, -1, 0, 4.5);
    // Only what exists may be reported: no splash is ever made here. The crash comes at about
    // 57.5 s; the explosion removes itself 6 s after it starts.
    const Json report = {kPlane, "/Explosion", "/HUD/FailedDialog"};
    Json s = run("Level1", ev, 60, report);

    EXPECT_TRUE(manager(s)["isFailed"]);
    EXPECT_FALSE(manager(s)["isComplete"]);
    EXPECT_EQ(s["profile"]["Failed"], 1);
    EXPECT_TRUE(crash(s)["environment_collision"]);
    EXPECT_FALSE(crash(s)["isWaterDetected"]);
    EXPECT_TRUE(shown(s, "/Explosion"));
    EXPECT_TRUE(shown(s, "/HUD/FailedDialog"));
    EXPECT_LT(position(s)[0].get<double>(), -150) << "the crash is out at the hills, not at home";

    // Frozen 0.6 s after the hit: five seconds later the airplane is where it was, and the
    // explosion has gone.
    Json later = run("Level1", ev, 65, {kPlane});
    EXPECT_EQ(position(later), position(s));
    Json gone = run("Level1", ev, 70, {kPlane});
    EXPECT_EQ(position(gone), position(s));
    EXPECT_FALSE(gone["objects"].contains("/Explosion"));
}

TEST(MissionEnd, PuttingItDownOnTheSeaSplashesAndFails) {
    // North past the runway's flat ground, then the nose down onto the sea.
    Json ev = take_off();
    stick(ev, 57, 0, 1, 8);
    Json s = run("Level1", ev, 66, {kPlane, "/Splash"});

    EXPECT_TRUE(manager(s)["isFailed"]);
    EXPECT_TRUE(crash(s)["isWaterDetected"]);
    EXPECT_FALSE(crash(s)["environment_collision"]);
    EXPECT_TRUE(s["flags"]["rayCast"]["isWater"]);
    EXPECT_EQ(s["profile"]["Failed"], 1);
    EXPECT_TRUE(shown(s, "/Splash"));
    EXPECT_LT(position(s)[1].get<double>(), 1.0) << "down at the sea";
}

TEST(MissionEnd, ACircuitAndALandingInTheZoneCompletesTheMission) {
    // Climb to about 26, a right-hand circuit of two half turns back onto the runway's line, a
    // descent onto it, then throttle closed and the hold control until the airplane stops.
    Json ev = take_off(10);
    stick(ev, 30, 1, 0, 21.45);
    stick(ev, 84, 1, 0, 21.45);
    stick(ev, 108, 0, 1, 9.5);
    ev.push_back({{"at", 121}, {"slide", kThrottle}, {"to", 0.0}});
    ev.push_back({{"at", 121.5}, {"hold", "/HUD/GamePlay/Hold"}, {"for", 5}});
    Json s = run("Level1", ev, 128, {kPlane, "/HUD/CompleteDialog"});

    EXPECT_TRUE(manager(s)["isComplete"]);
    EXPECT_FALSE(manager(s)["isFailed"]);
    EXPECT_FALSE(s["flags"]["HeliController"]["islanded_Success"]);
    EXPECT_TRUE(shown(s, "/HUD/CompleteDialog"));
    // The completion's line, then the mission's advert manager showing its rewarded video or
    // saying it has none.
    ASSERT_GE(s["log"].size(), 2u);
    EXPECT_EQ(s["log"][s["log"].size() - 2], "LEVEL COMPLETED!");
    EXPECT_TRUE(s["log"].back().get<std::string>().starts_with("REWARDED AD IS ")) << s["log"];
    // No marker was flown through: the smallest reward, and the next mission unlocked.
    EXPECT_EQ(s["profile"]["p_Cash"], 100 + 5000);
    EXPECT_EQ(s["profile"]["level_Unlocked"], 2);
    EXPECT_EQ(s["profile"]["Failed"], 0);
    // Stopped on the runway at the ground-roll height, past where it started.
    EXPECT_NEAR(position(s)[1].get<double>(), 2.0, 0.05);
    EXPECT_NEAR(position(s)[0].get<double>(), 0, 10);
    EXPECT_GT(position(s)[2].get<double>(), -140);
}

TEST(MissionEnd, StayingOutsideTheAreaFailsOnceTheWarningRunsOut) {
    // A climbing right turn round to the south-west and on out of Gull Island's area, high
    // above the hills.
    Json ev = Json::array({{{"at", 1.5}, {"slide", kThrottle}, {"to", 1.0}}});
    ev.push_back({{"at", 7}, {"down", {kStickX, kStickY}}, {"finger", 1}});
    ev.push_back({{"at", 7.05}, {"move", {kStickX, kStickY - kTravel}}, {"finger", 1}});
    ev.push_back({{"at", 14}, {"move", {kStickX + kTravel, kStickY - kTravel}}, {"finger", 1}});
    ev.push_back({{"at", 40}, {"move", {kStickX, kStickY - kTravel}}, {"finger", 1}});
    const char* warning = "/HUD/GamePlay/AreaWarning";
    auto heli = [](const Json& s) { return s["objects"][kPlane]["components"]["HeliController"]; };
    auto text = [&](const Json& s) {
        return s["objects"][warning]["components"]["Text"]["text"].get<std::string>();
    };

    Json inside = run("Level2", ev, 80, {kPlane, warning});
    EXPECT_EQ(heli(inside)["boundry_alarming"], 0.0);

    Json warned = run("Level2", ev, 100, {kPlane, warning});
    EXPECT_FALSE(manager(warned)["isFailed"]);
    EXPECT_GT(heli(warned)["boundry_alarming"].get<double>(), 1.0);
    EXPECT_EQ(text(warned), "Mission Will Be Failed In Few Seconds ");

    Json failed = run("Level2", ev, 120, {kPlane, warning, "/HUD/FailedDialog"});
    EXPECT_TRUE(manager(failed)["isFailed"]);
    EXPECT_GT(heli(failed)["boundry_alarming"].get<double>(), 5.0);
    EXPECT_EQ(text(failed), "Mission Failed ");
    EXPECT_TRUE(shown(failed, "/HUD/FailedDialog"));
    EXPECT_FALSE(crash(failed)["environment_collision"]) << "no crash: the area alone";
    EXPECT_FALSE(crash(failed)["isWaterDetected"]);
}

}  // namespace
}  // namespace td
