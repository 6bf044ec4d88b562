// What the failed dialog says ended the flight, and what the summary reads: the outcome, the
// reason, and the player's sentence on the reason line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/flight/FailureCause.h"
#include "tests/game/mission/MissionFixture.h"

namespace td::testing {
namespace {

struct ReasonCase {
    const char* name;
    const char* scene;
    std::function<void(MissionWorld&, Game_Manager&)> play;
    const char* reason;
    const char* sentence;
    int fuel_index = 11;  // the tank at the start; a tick a second
};

TEST(FailureReason, TheFailedDialogSaysWhatEndedTheFlight) {
    const ReasonCase cases[] = {
        // The mission clock runs out on the activator of a timed mission.
        {"time", "Level2",
         [](MissionWorld& m, Game_Manager&) {
             auto& act = m.w.make(*m.root, "Activator").add_component<plane_activator>();
             act.isTime_Based = true;
             act.missionTime = 0.5f;
             m.step_seconds(1);
         },
         "time", "You ran out of time."},
        // The tank runs dry with the airplane standing outside the landing zone.
        {"fuel at rest", "Level2",
         [](MissionWorld& m, Game_Manager&) {
             m.throttle->set_value(1);
             m.step_seconds(4);
         },
         "fuel", "You ran out of fuel.", 0},
        // The airplane lands in Level7 before the marker entries the mission asks for.
        {"landing off the zone", "Level7",
         [](MissionWorld& m, Game_Manager&) {
             destroy_this::CheckPoint_counter = 4;
             m.planes[0]->get_component<HeliController>()->comp();
             m.step();
         },
         "off_zone", "You landed outside the landing zone."},
        // Crash detection names what it hit.
        {"hill", "Level2",
         [](MissionWorld& m, Game_Manager&) {
             FailureCause::fail(FailureCause::kTerrain);
             m.step();
         },
         "terrain", "You crashed into the terrain."},
        {"sea", "Level2",
         [](MissionWorld& m, Game_Manager&) {
             FailureCause::fail(FailureCause::kSea);
             m.step();
         },
         "sea", "You crashed into the sea."},
        // A crash after the fuel end's push down is the fuel's doing.
        {"crash with the tank empty", "Level2",
         [](MissionWorld& m, Game_Manager& gm) {
             gm.fuel_index = -1;
             FailureCause::fail(FailureCause::kSea);
             m.step();
         },
         "fuel", "You ran out of fuel."},
        // The first cause stands: the area failure, then the fall into a hill.
        {"area, then a hill", "Level2",
         [](MissionWorld& m, Game_Manager&) {
             FailureCause::fail(FailureCause::kArea);
             FailureCause::fail(FailureCause::kTerrain);
             m.step();
         },
         "area", "You left the mission area."},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld m;
        m.w.runtime.scene_name = c.scene;
        Text* line = nullptr;
        Game_Manager& gm = m.build([&](Game_Manager& g) {
            line = &m.w.make(*m.failedDialogue, "Reason").add_component<Text>();
            g.reason_text = line;
            g.fuel_decrease_rate = 1;
            g.fuel_index = c.fuel_index;
            for (int i = 0; i < 12; ++i)
                g.fuel.emplace_back(&m.w.make(*m.root, "Step" + std::to_string(i)));
        });
        m.step();
        EXPECT_EQ(gm.outcome, "");
        c.play(m, gm);
        EXPECT_TRUE(m.failedDialogue->active_self());
        EXPECT_EQ(gm.outcome, "failed");
        EXPECT_EQ(gm.reason, c.reason);
        EXPECT_EQ(line->text, c.sentence);
    }
}

TEST(FailureReason, ACompletionHasNoReasonAndANewMissionStartsClear) {
    FailureCause::fail(FailureCause::kTerrain);  // left over from a mission before
    MissionWorld next;
    Game_Manager& again = next.build();
    next.step();
    EXPECT_TRUE(FailureCause::first.empty());
    next.planes[0]->get_component<HeliController>()->comp();
    next.step();
    EXPECT_EQ(again.outcome, "complete");
    EXPECT_EQ(again.reason, "");
}

}  // namespace
}  // namespace td::testing
