// The mission manager in the generated Level1 (current_Level 2, a first entry costs 10000
// life): the life check of a first entry, pausing with the back key, and the pause dialog's
// buttons as a finger presses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

Json run_level1(const Json& profile, const Json& events, const Json& until, const Json& report) {
    Json script = {{"scene", "Level1"}, {"events", events}, {"until", until}, {"report", report}};
    if (!profile.is_null()) script["profile"] = profile;
    RunResult r = run_script(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.summary();
}

const Json& manager(const Json& s) {
    return s["flags"]["Game_Manager"];
}
bool shown(const Json& s, const std::string& path) {
    return s["objects"][path]["shown"].get<bool>();
}

struct LifeCase {
    const char* name;
    int life, played;
    bool plays;
    int played_after;
};

void PrintTo(const LifeCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstEntry : public ::testing::TestWithParam<LifeCase> {};

TEST_P(FirstEntry, LifeDecidesWhetherPlayStarts) {
    const LifeCase& c = GetParam();
    const Json profile = {{"health_Index", c.life}, {"level_played", c.played}};
    Json s =
        run_level1(profile, {{{"at", 1.5}, {"slide", "/HUD/GamePlay/Throttle"}, {"to", 1.0}}},
                   {{"seconds", 3.0}}, {"/HUD/GamePlay", "/HUD/Joystick", "/Airplanes/Plane0"});
    EXPECT_EQ(manager(s)["instance"]["isPlaying"], c.plays);
    EXPECT_EQ(shown(s, "/HUD/GamePlay"), c.plays);
    EXPECT_EQ(shown(s, "/HUD/Joystick"), c.plays);
    const double speed =
        s["objects"]["/Airplanes/Plane0"]["components"]["HeliController"]["speed"].get<double>();
    if (c.plays) {
        EXPECT_GT(speed, 0.0);
    } else {
        EXPECT_EQ(speed, 0.0) << "nothing lets the airplane move";
    }
    // The price is checked, never taken; only a started first entry counts as played.
    EXPECT_EQ(s["profile"]["health_Index"], c.life);
    EXPECT_EQ(s["profile"]["level_played"], c.played_after);
}

INSTANTIATE_TEST_SUITE_P(Level1, FirstEntry,
                         ::testing::Values(LifeCase{"one_short_of_the_price", 9999, 0, false, 0},
                                           LifeCase{"exactly_the_price", 10000, 0, true, 1},
                                           LifeCase{"plenty", 30000, 0, true, 1},
                                           LifeCase{"already_played_needs_no_price", 9999, 1, true,
                                                    1},
                                           LifeCase{"later_missions_played_too", 50, 5, true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mission, NotEnoughLifeLeavesTheProfileAsItWas) {
    Json s = run_level1({{"health_Index", 9999}, {"level_played", 0}}, Json::array(),
                        {{"seconds", 2.0}}, Json::array());
    const Json& p = s["profile"];
    EXPECT_EQ(p["health_Index"], 9999);
    EXPECT_EQ(p["level_played"], 0);
    // The flight model clears its failure flag on every start; nothing else is written.
    for (auto& [key, value] : p.items())
        EXPECT_TRUE(key == "health_Index" || key == "level_played" || key == "Failed") << key;
}

TEST(Mission, BackKeyPausesAndASecondPressResumes) {
    const Json report = {"/HUD/PauseDialog", "/HUD/GamePlay", "/HUD/Joystick"};
    const Json once = {{{"at", 2.0}, {"key", "Escape"}}};
    Json p = run_level1(nullptr, once, {{"seconds", 3.0}}, report);
    EXPECT_TRUE(manager(p)["isPause"]);
    EXPECT_TRUE(shown(p, "/HUD/PauseDialog"));
    EXPECT_FALSE(shown(p, "/HUD/GamePlay"));
    EXPECT_FALSE(shown(p, "/HUD/Joystick"));
    // Time scale 0: game time stood still from the press on.
    EXPECT_NEAR(p["game_time"].get<double>(), 2.0, 0.02);

    Json twice = once;
    twice.push_back({{"at", 3.0}, {"key", "Escape"}});
    Json q = run_level1(nullptr, twice, {{"seconds", 4.0}}, report);
    EXPECT_FALSE(manager(q)["isPause"]);
    EXPECT_FALSE(shown(q, "/HUD/PauseDialog"));
    EXPECT_TRUE(shown(q, "/HUD/GamePlay"));
    EXPECT_TRUE(shown(q, "/HUD/Joystick"));
    EXPECT_NEAR(q["game_time"].get<double>(), 3.0, 0.02) << "one second was paused";
}

struct ButtonCase {
    const char* button;
    std::vector<std::string> loads;  // scenes loaded, in order
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.button;
}

class PauseDialog : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(PauseDialog, ButtonsReachTheMissionManager) {
    const ButtonCase& c = GetParam();
    const Json events = {{{"at", 2.0}, {"tap", "/HUD/GamePlay/Pause"}},
                         {{"at", 2.5}, {"tap", std::string("/HUD/PauseDialog/") + c.button}}};
    Json s = run_level1(nullptr, events, {{"seconds", 3.5}}, Json::array());
    std::vector<std::string> loads;
    for (auto& l : s["loads"])
        loads.push_back(l["scene"]);
    EXPECT_EQ(loads, c.loads);
    // Each of them sets the time scale back to 1: half a second of the run was paused.
    EXPECT_NEAR(s["game_time"].get<double>(), 3.0, 0.02);
    // Leaving for the menu keeps the class-wide pause flag until the next mission starts.
    if (!loads.empty() && loads.back() == "Level1") {
        EXPECT_FALSE(manager(s)["isPause"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Level1, PauseDialog,
                         ::testing::Values(ButtonCase{"Resume", {"Level1"}},
                                           ButtonCase{"Menu", {"Level1", "Menu"}},
                                           ButtonCase{"Restart", {"Level1", "Level1"}}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace td
