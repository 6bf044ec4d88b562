// How a mission ends, flown as a player would in the generated scenes: into a hill, onto the
// sea, out of the mission area, and a take-off, circuit and landing that completes it. Every
// input is a real touch on the HUD: the throttle slider and the joystick handle.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Flying.h"

namespace td {
namespace {

const Json& crash(const Json& s) {
    return s["flags"]["collisionDetect"];
}
const Json& position(const Json& s) {
    return s["objects"][kPlane]["position"];
}

TEST(MissionEnd, FlyingIntoAHillExplodesAndFails) {
    // Level at about 14, then a few degrees left: the massif's flank north-west of the runway.
    const Json ev = into_the_hill();
    // Only what exists may be reported: no splash is ever made here. The crash comes at about
    // 57.5 s; the explosion removes itself 6 s after it starts.
    const Json report = {kPlane, "/Explosion", "/HUD/FailedDialog"};
    Json s = run_mission("Level1", ev, 60, report);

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
    Json later = run_mission("Level1", ev, 65, {kPlane});
    EXPECT_EQ(position(later), position(s));
    Json gone = run_mission("Level1", ev, 70, {kPlane});
    EXPECT_EQ(position(gone), position(s));
    EXPECT_FALSE(gone["objects"].contains("/Explosion"));
}

TEST(MissionEnd, PuttingItDownOnTheSeaSplashesAndFails) {
    // North past the runway's flat ground, then the nose down onto the sea.
    Json ev = take_off();
    stick(ev, 57, 0, 1, 8);
    Json s = run_mission("Level1", ev, 66, {kPlane, "/Splash"});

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
    const Json ev = circuit_and_landing();
    Json s = run_mission("Level1", ev, 128, {kPlane, "/HUD/CompleteDialog"});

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

    Json inside = run_mission("Level2", ev, 80, {kPlane, warning});
    EXPECT_EQ(heli(inside)["boundry_alarming"], 0.0);

    Json warned = run_mission("Level2", ev, 100, {kPlane, warning});
    EXPECT_FALSE(manager(warned)["isFailed"]);
    EXPECT_GT(heli(warned)["boundry_alarming"].get<double>(), 1.0);
    EXPECT_EQ(text(warned), "Mission Will Be Failed In Few Seconds ");

    Json failed = run_mission("Level2", ev, 120, {kPlane, warning, "/HUD/FailedDialog"});
    EXPECT_TRUE(manager(failed)["isFailed"]);
    EXPECT_GT(heli(failed)["boundry_alarming"].get<double>(), 5.0);
    EXPECT_EQ(text(failed), "Mission Failed ");
    EXPECT_TRUE(shown(failed, "/HUD/FailedDialog"));
    EXPECT_FALSE(crash(failed)["environment_collision"]) << "no crash: the area alone";
    EXPECT_FALSE(crash(failed)["isWaterDetected"]);
}

}  // namespace
}  // namespace td
