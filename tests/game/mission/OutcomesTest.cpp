// How a mission ends when two things happen at once, or when nothing more can happen: an empty
// tank at rest, a crash during the low-fuel offer, a pause during the seagull intro; and the
// points a mutation run found unguarded (every airplane, markers out of order, the
// pass-through radius).
#include <gtest/gtest.h>

#include "game/cameras/SmoothFollowPlane.h"
#include "platform/render/SceneComponents.h"
#include "tests/game/mission/MissionFixture.h"

namespace td::testing {
namespace {

// A tick a second on a gauge of 12 steps, with the throttle opened at the start.
Game_Manager& fuel_mission(MissionWorld& m, int fuel_index) {
    Game_Manager& gm = m.build([&](Game_Manager& g) {
        g.fuel_decrease_rate = 1;
        g.fuel_index = fuel_index;
        for (int i = 0; i < 12; ++i)
            g.fuel.emplace_back(&m.w.make(*m.root, "Step" + std::to_string(i)));
    });
    m.step();
    m.throttle->set_value(1);
    return gm;
}

// The airplanes of this mission have no cockpit: they stand still wherever they are.
TEST(EmptyTank, AnAirplaneAtRestOutsideTheZoneFailsForFuelAndALandedOneDoesNot) {
    for (bool landed : {false, true}) {
        SCOPED_TRACE(landed ? "landed" : "at rest on the runway");
        MissionWorld m;
        Game_Manager& gm = fuel_mission(m, 0);
        if (landed) HeliController::islanded_Success = false;  // as the landing zone leaves it
        m.step_seconds(4);
        EXPECT_EQ(m.failedDialogue->active_self(), !landed);
        EXPECT_EQ(m.fuelEnd->active_self(), !landed) << "the fuel-end banner";
        EXPECT_FALSE(m.wrongLanding->active_self());
        EXPECT_EQ(gm.failed_for_fuel(), !landed);
        EXPECT_FALSE(Game_Manager::isComplete && Game_Manager::isFailed);
    }
}

TEST(EmptyTank, AMovingAirplaneIsNotFailedForFuel) {
    MissionWorld m;
    fuel_mission(m, 0);
    m.step_seconds(1.5);  // one empty tick: not yet at rest twice
    EXPECT_FALSE(Game_Manager::isFailed);
}

// A crash while the offer is up, or during the countdown after a decline: the failed dialog
// stands alone and the alarm stops.
TEST(OfferAndCrash, TheResultDialogEndsTheOfferItsCountdownAndTheAlarm) {
    for (bool declined : {false, true}) {
        SCOPED_TRACE(declined ? "during the countdown" : "during the offer");
        MissionWorld m;
        Game_Manager& gm = fuel_mission(m, 2);
        m.step_seconds(1.2);  // the tick at step 1 makes the offer
        ASSERT_TRUE(m.alertFuel->active_self());
        ASSERT_FALSE(m.fuelAudio->mute);
        if (declined) {
            gm.close_fuel_bonus();
            ASSERT_TRUE(m.fuelCounter->active_self());
        }
        Game_Manager::isFailed = true;  // as crash detection raises it
        m.step();
        EXPECT_TRUE(m.failedDialogue->active_self());
        EXPECT_FALSE(m.alertFuel->active_self());
        EXPECT_FALSE(m.fuelCounter->active_self());
        EXPECT_TRUE(m.fuelAudio->mute) << "the alarm stops";
        m.step_seconds(3);
        EXPECT_TRUE(m.fuelAudio->mute);
    }
}

// A seagull mission whose main camera carries the airplane's follow behaviour.
struct SeagullMission {
    MissionWorld m;
    Camera* camera = nullptr;
    SmoothFollowPlane* follow = nullptr;
    Game_Manager* gm = nullptr;
    SeagullMission() {
        gm = &m.build([&](Game_Manager& g) {
            g.isSegull_level = true;
            Object& main = m.w.make(*m.root, "MainCamera");
            camera = &main.add_component<Camera>();
            follow = &main.add_component<SmoothFollowPlane>();
            g.main_Camera = &main;
        });
        m.step();
    }
};

TEST(SeagullIntro, SwitchesOffTheFollowBehaviourTheMainCameraCarries) {
    SeagullMission s;
    s.m.step_seconds(2.2);
    EXPECT_FALSE(s.camera->is_enabled());
    EXPECT_FALSE(s.follow->is_enabled()) << "the follow camera would keep chasing the airplane";
    EXPECT_TRUE(s.m.segull->active_self());
}

TEST(SeagullIntro, APauseKeepsTheControlsHiddenAndTheSlowMotion) {
    SeagullMission s;
    s.m.step_seconds(5);  // the seagull, then half-speed time
    ASSERT_FLOAT_EQ(s.m.w.runtime.time().time_scale, 0.5f);
    for (bool by_button : {false, true}) {
        SCOPED_TRACE(by_button ? "the resume button" : "the back key");
        s.m.back_key();
        ASSERT_TRUE(s.m.pauseDialogue->active_self());
        if (by_button)
            s.gm->onResumeClick();
        else
            s.m.back_key();
        s.m.step();
        EXPECT_FALSE(s.m.pauseDialogue->active_self());
        EXPECT_FALSE(s.m.gamePlay->active_self()) << "the controls wait for the bird strike";
        EXPECT_FALSE(s.m.joyStick->active_self());
        EXPECT_FLOAT_EQ(s.m.w.runtime.time().time_scale, 0.5f);
    }
    // The strike hands the controls back; a pause after it shows them again.
    s.gm->intro_ended();
    s.m.back_key();
    s.m.back_key();
    EXPECT_TRUE(s.m.gamePlay->active_self());
    EXPECT_TRUE(s.m.joyStick->active_self());
}

// Every airplane of the catalogue is flown when chosen, the last one included.
TEST(MissionStart, EachAirplaneOfTheCatalogueIsTheOneFlown) {
    for (int chosen = 0; chosen < 4; ++chosen) {
        SCOPED_TRACE("airplane " + std::to_string(chosen));
        MissionWorld m;
        Choices::plane_number = chosen;
        Game_Manager& gm = m.build();
        m.step();
        EXPECT_EQ(gm.chosen_player(), m.planes[size_t(chosen)]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.planes[size_t(i)]->get_component<HeliController>()->is_enabled(),
                      i == chosen);
        Choices::plane_number = 0;
    }
}

// The sound plays once the airplane is nearer than 70 units, not at 70 or beyond.
TEST(PassThrough, ThePassThroughRadiusIsSeventyUnits) {
    const struct {
        float distance;
        bool plays;
    } cases[] = {{69.9f, true}, {70, false}, {70.1f, false}, {0, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.distance);
        MissionWorld m;
        m.build([&](Game_Manager& g) { g.squareCheckPoint = m.square; });
        m.planes[0]->set_position({0, 0, 500 - c.distance});
        m.step_seconds(1);
        EXPECT_EQ(m.sounds().count("PlayPassThroughSound"), c.plays ? 1u : 0u);
    }
}

}  // namespace
}  // namespace td::testing
