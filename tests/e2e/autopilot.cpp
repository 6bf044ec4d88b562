// The autopilot bot, run as a player would run it: `touchdown --headless --autopilot`, alone in a
// mission or through the whole campaign from the menu. It acts only through touches on the
// controls the screen shows, so these runs also walk the whole road of a mission.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

// The bot in a mission, with an input script for the profile and any events of its own.
Json fly(const std::string& scene, const Json& profile = Json::object(),
         const Json& events = Json::array()) {
    Json script = {{"scene", scene},
                   {"clock", "2026-12-23T10:00:00"},
                   {"profile", profile},
                   {"events", events},
                   {"report", {"/Airplanes/Plane0"}}};
    RunResult r = run_script(script, {"--autopilot"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.summary();
}

void expect_landed_and_complete(const Json& s) {
    const Json& bot = s["autopilot"];
    EXPECT_EQ(bot["result"], "complete") << bot.dump();
    EXPECT_TRUE(s["flags"]["Game_Manager"]["isComplete"]);
    EXPECT_FALSE(s["flags"]["Game_Manager"]["isFailed"]);
    const Json& log = s["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "LEVEL COMPLETED!"), log.end());
    EXPECT_EQ(bot["hidden_presses"], 0);
    EXPECT_EQ(bot["markers_missed"], 0) << bot.dump();
    EXPECT_GE(bot["fuel_left"].get<int>(), 1) << "landed with fuel left";
}

TEST(Autopilot, FliesFirstFlightThroughTheControlsToCompletion) {
    Json s = fly("Level1");
    expect_landed_and_complete(s);
    const Json& bot = s["autopilot"];
    EXPECT_EQ(bot["scene"], "Level1");
    EXPECT_GE(bot["markers_passed"].get<int>(), 2) << "every marker the route showed";
    EXPECT_GT(bot["flight_time"].get<double>(), 30);
    // Throttle, stick and the hold control: touches, nothing else.
    const Json& presses = bot["presses"];
    EXPECT_GE(presses.value("/HUD/GamePlay/Throttle", 0), 2) << presses.dump();
    EXPECT_GE(presses.value("/HUD/Joystick", 0), 1) << presses.dump();
    EXPECT_GE(presses.value("/HUD/GamePlay/Hold", 0), 1) << presses.dump();
    EXPECT_EQ(s["profile"]["level_Unlocked"], 2);
    // At rest on the home runway, at the ground-roll height.
    const Json& at = s["objects"]["/Airplanes/Plane0"]["position"];
    EXPECT_NEAR(at[1].get<double>(), 2.0, 0.05);
    EXPECT_NEAR(at[0].get<double>(), 0, 10);
}

TEST(Autopilot, FliesOnTheSmallestAndTheWidestScreens) {
    // The controls sit elsewhere, and the stick settles into place once shown.
    for (const char* size : {"800x480", "2520x1080"}) {
        RunResult r = touchdown({"--headless", "--scene", "Level1", "--autopilot", "--size", size});
        ASSERT_EQ(r.exit_code, 0) << size << ": " << r.err;
        const Json bot = r.summary()["autopilot"];
        EXPECT_EQ(bot["result"], "complete") << size << ": " << bot.dump();
        EXPECT_EQ(bot["hidden_presses"], 0) << size;
    }
}

TEST(Autopilot, CompletesAMissionWithTheSoundEffectsOff) {
    Json s = fly("Level6", {{"SFX", 0}});
    expect_landed_and_complete(s);
    EXPECT_EQ(s["profile"]["SFX"], 0);
    for (const Json& p : s["sounds"])
        EXPECT_FALSE(p.contains("point")) << p.dump() << ": no effect is heard";
}

TEST(Autopilot, TouchesOnlyWhatIsShownAndResumesAPause) {
    // A pause from the player's own finger in the middle of the flight hides the stick and the
    // throttle behind the pause dialog: the bot lets go, taps Resume and flies on.
    Json s = fly("Level1", Json::object(), {{{"at", 40}, {"tap", "/HUD/GamePlay/Pause"}}});
    expect_landed_and_complete(s);
    const Json& presses = s["autopilot"]["presses"];
    EXPECT_EQ(presses.value("/HUD/PauseDialog/Resume", 0), 1) << presses.dump();
    EXPECT_GE(presses.value("/HUD/Joystick", 0), 2) << "the stick taken again after the pause";
    for (auto& [path, n] : presses.items())
        EXPECT_TRUE(path.starts_with("/HUD/")) << path << " pressed " << n << " times";
}

// The reward table of a completed mission, by the markers collected: cash and life.
struct Reward {
    int cash, life;
};
Reward reward_for(int markers) {
    if (markers >= 8) return {0, 0};
    if (markers >= 4) return {15000, 20000};
    static const Reward kTable[] = {{5000, 0}, {7000, 0}, {9000, 0}, {13000, 10000}};
    return kTable[markers];
}

TEST(Autopilot, PlaysTheCampaignThroughTheMenu) {
    // A fresh profile on a fixed clock (no timed bonus), from the first scene.
    Json script = {{"clock", "2026-12-23T10:00:00"}, {"events", Json::array()}};
    RunResult r = run_script(script, {"--autopilot"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Json s = r.summary();
    ASSERT_GE(s["loads"].size(), 2u);
    EXPECT_EQ(s["loads"][0]["scene"], "Splash");
    EXPECT_EQ(s["loads"][1]["scene"], "Menu");
    const Json& bot = s["autopilot"];
    ASSERT_EQ(bot["mode"], "campaign");
    EXPECT_EQ(bot["hidden_presses"], 0);

    // The missions flown in order, each until it completed, and the balances they add up to.
    int next = 1;
    int cash = bot["start_cash"], life = bot["start_life"];
    for (const Json& m : bot["missions"]) {
        ASSERT_EQ(m["scene"], "Level" + std::to_string(next)) << bot["missions"].dump();
        if (m["result"] != "complete") continue;
        const Reward w = reward_for(m["markers_collected"]);
        cash += w.cash;
        life += w.life;
        ++next;
    }
    for (const Json& p : bot["purchases"])
        cash -= p["price"].get<int>();
    EXPECT_GE(bot["purchases"].size(), 1u) << "a faster airplane bought once affordable";
    // Each menu's store starts from the trainer: every mission after a purchase still shows the
    // airplane bought, the bot having chosen it again in the store.
    const Json& missions = bot["missions"];
    int flying = 0;
    size_t from = 0;
    for (const Json& p : bot["purchases"]) {
        for (size_t i = from; i < p["missions_flown"].get<size_t>(); ++i)
            EXPECT_EQ(missions[i]["plane"], flying) << missions[i].dump();
        flying = p["plane"];
        from = p["missions_flown"];
    }
    ASSERT_LT(from, missions.size()) << "missions flown after the purchase";
    for (size_t i = from; i < missions.size(); ++i)
        EXPECT_EQ(missions[i]["plane"], flying) << missions[i].dump();
    EXPECT_EQ(s["profile"]["p_Cash"], cash);
    EXPECT_EQ(s["profile"]["health_Index"], life);
    const int completed = bot["missions_completed"];
    EXPECT_EQ(completed, next - 1);

    EXPECT_EQ(completed, 9) << bot.dump();
    // Every mission flown with four markers or more pays 15000 cash and 20000 life; the sport
    // airplane costs 20000: 10000 + 9 x 15000 - 20000 cash, 30000 + 9 x 20000 life.
    EXPECT_EQ(s["profile"]["p_Cash"], 125000);
    EXPECT_EQ(s["profile"]["health_Index"], 210000);
    EXPECT_EQ(s["profile"]["level_Unlocked"], 9);
    EXPECT_EQ(s["profile"]["level_played"], 8);
}

}  // namespace
}  // namespace td
