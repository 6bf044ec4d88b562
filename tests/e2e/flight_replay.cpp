// A recorded flight replays to the same summary: the recorder keeps the raw stick and
// throttle touches, and the flight model, joystick and mission manager are deterministic.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

constexpr double kStickX = 0.855 * 1280, kStickY = 0.11 * 720 + 0.075 * 1280;
// The throttle's track on screen once the control overlay has slid in.
constexpr double kThrottleX = 85, kThrottleBottom = 140, kThrottleAboveTop = 560;

// Records a headless Level1 run of `events`, replays the recording and returns both summaries.
std::pair<Json, Json> record_and_replay(const Json& events) {
    TempDir dir;
    const fs::path script = dir.path / "script.json", replay = dir.path / "flight.replay";
    const Json report = {"/Airplanes/Plane0"};
    // No profile entries: both runs start from a fresh profile.
    Json s = {{"scene", "Level1"},
              {"seed", 11},
              {"events", events},
              {"until", {{"seconds", 11.0}}},
              {"report", report}};
    std::ofstream(script) << s.dump();
    RunResult recorded =
        touchdown({"--headless", "--script", script.string(), "--record", replay.string()});
    EXPECT_EQ(recorded.exit_code, 0) << recorded.err;

    Json rep = Json::parse(slurp(replay), nullptr, false);
    EXPECT_TRUE(rep.is_object()) << slurp(replay);
    EXPECT_EQ(rep["scene"], "Level1");
    EXPECT_EQ(rep["seed"], 11);
    // Which objects a summary lists is the reader's choice, not input: name the airplane again.
    if (!rep.contains("report")) rep["report"] = report;
    std::ofstream(replay) << rep.dump();

    RunResult replayed = touchdown({"--headless", "--replay", replay.string()});
    EXPECT_EQ(replayed.exit_code, 0) << replayed.err;
    return {recorded.summary(), replayed.summary()};
}

void expect_flown_and_equal(const Json& a, const Json& b) {
    const Json& plane = a["objects"]["/Airplanes/Plane0"];
    ASSERT_TRUE(plane.is_object()) << a.dump();
    // The run really flew: off the ground and turned by the stick.
    EXPECT_GT(plane["position"][1].get<double>(), 2.5);
    EXPECT_NE(plane["components"]["HeliController"]["rot"][1].get<double>(), 0.0);
    EXPECT_EQ(a["objects"], b["objects"]);
    EXPECT_EQ(a, b);
}

Json stick_touches() {
    return Json::array({{{"at", 6.5}, {"down", {kStickX, kStickY}}, {"finger", 1}},
                        {{"at", 6.7}, {"move", {kStickX - 40, kStickY - 90}}, {"finger", 1}},
                        {{"at", 8.0}, {"move", {kStickX + 60, kStickY - 60}}, {"finger", 1}},
                        {{"at", 9.0}, {"up", true}, {"finger", 1}}});
}

TEST(FlightReplay, RawThrottleAndStickTouchesReplayToTheSameSummary) {
    Json events = {{{"at", 1.5}, {"down", {kThrottleX, kThrottleBottom}}, {"finger", 2}},
                   {{"at", 1.55}, {"move", {kThrottleX, kThrottleAboveTop}}, {"finger", 2}},
                   {{"at", 1.6}, {"up", true}, {"finger", 2}}};
    for (auto& e : stick_touches())
        events.push_back(e);
    auto [a, b] = record_and_replay(events);
    expect_flown_and_equal(a, b);
}

// Gestures and keys become input on the frames after their own, at times such as 91 / 60 that
// the recorder writes rounded up to six decimals (1.516667); the player's tolerance of 1e-9
// then plays them a frame late. Enable once ScriptPlayer::update compares with 1e-6.
TEST(FlightReplay, SlideAndBackKeyReplayToTheSameSummary) {
    Json events = {{{"at", 1.5}, {"slide", "/HUD/GamePlay/Throttle"}, {"to", 1.0}}};
    for (auto& e : stick_touches())
        events.push_back(e);
    events.push_back({{"at", 9.5}, {"key", "Escape"}});
    events.push_back({{"at", 10.0}, {"key", "Escape"}});
    auto [a, b] = record_and_replay(events);
    expect_flown_and_equal(a, b);
}

// Control keys are recorded as the touches they made on the controls, not as keys that would
// make them a second time on replay.
TEST(FlightReplay, ThrottleAndStickKeysReplayToTheSameSummary) {
    Json events = Json::array();
    for (int i = 0; i < 10; ++i)
        events.push_back({{"at", 1.5 + 0.1 * i}, {"key", "PageUp"}});
    events.push_back({{"at", 6.5}, {"hold_key", "Down"}, {"for", 2.0}});
    events.push_back({{"at", 8.5}, {"hold_key", "Right"}, {"for", 1.0}});
    auto [a, b] = record_and_replay(events);
    expect_flown_and_equal(a, b);
}

}  // namespace
}  // namespace td
