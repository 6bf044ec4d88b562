/*
 * Runs the HeliController through whole frames and checks what the rest of the game sees of it:
 * position, attitude, speed, engine pitch, HUD, cameras and shared flags. Each test builds a
 * FlightWorld, and many take one step first so that scene start is over before they override
 * speed, throttle or flags. Values set ahead of that step are there to show what scene start keeps
 * or resets. Expected numbers are worked out from rates and the frame time, so a changed rate in
 * the flight model shows up here.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/math/Mathf.h"
#include "tests/game/flight/FlightWorld.h"

namespace td::testing {
namespace {

// Length of one fixture frame in seconds. Per-second rates are multiplied by it: a push of 1.5 x 2
// moves the airplane 3 / 60 = 0.05 in one frame.
constexpr float kDt = 1.0f / 60.0f;

TEST(HeliController, ThrottleClosedFromStartStandsStillAtTheGroundHeight) {
    // The 0.8 is there to be discarded. If scene start kept it, the airplane would gain speed and
    // the exact position check below would fail.
    FlightWorld f({.position = {5, 2, 7}, .throttle = 0.8f});
    Aircraft_Handle::position = {1, 1};  // the stick has no effect at this speed
    f.step_seconds(3);

    EXPECT_EQ(f.throttle->value, 0) << "scene start closes the throttle";
    EXPECT_EQ(f.heli->current_speed(), 0);
    EXPECT_EQ(f.plane->position(), (Vec3{5, 2, 7}));
    EXPECT_FALSE(HeliController::isGravity) << "2 is not above 2.3: no stall";
    EXPECT_FALSE(f.body->useGravity);
    EXPECT_EQ(f.heli->smoothed_stick(), (Vec2{0, 0}));
    EXPECT_EQ(f.heli->attitude(), (Vec3{0, 0, 0}));
    // The readout at rest.
    EXPECT_EQ(f.speed_label->text, "000");
    EXPECT_NEAR(f.needle->euler().z, 185, 1e-3);
}

TEST(HeliController, EveryStopConditionHoldsTheAirplane) {
    struct Case {
        const char* name;
        void (*apply)(FlightWorld&);
    };
    const Case cases[] = {
        {"isFailed", [](FlightWorld&) { MissionFlags::isFailed = true; }},
        {"end_fuel_once", [](FlightWorld&) { MissionFlags::end_fuel_once = true; }},
        {"not playing", [](FlightWorld& f) { f.playing(false); }},
        {"no mission manager", [](FlightWorld&) { MissionView::current = {}; }},
        {"completed", [](FlightWorld& f) { f.heli->comp(); }},
    };
    for (const Case& c : cases) {
        // A new world for each row, because the flags are static and a failed mission would
        // otherwise carry over into the next row.
        FlightWorld f({.position = {0, 40, 0}, .isFly = true});
        f.step();  // scene start
        c.apply(f);
        const Vec3 at = f.plane->position();
        // An arbitrary non-zero pitch, so that reading 0 afterwards shows the held airplane
        // actively writes the pitch instead of leaving it alone.
        f.engine->set_pitch(1.5f);
        f.step_seconds(1);
        EXPECT_EQ(f.plane->position(), at) << c.name;
        EXPECT_FALSE(HeliController::isGravity) << c.name << ": no stall while held";
        EXPECT_EQ(f.engine->pitch, 0) << c.name;
    }
}

TEST(HeliController, CompletionSetsTheMissionFlag) {
    FlightWorld f;
    f.step();
    f.heli->comp();
    EXPECT_TRUE(MissionFlags::isComplete);
    EXPECT_TRUE(f.heli->mission_done());
}

// Steps 9 and 10 both run in one frame when a slow airplane above 2.3 is over water: the
// first frame's push along the nose tells them apart (1.5 x 2, plus 2 x 10 over water).
TEST(HeliController, SlowAirplaneAboveStallHeightFallsInItsFirstFrame) {
    for (bool water : {false, true}) {
        FlightWorld f({.position = {0, 10, 0}});
        rayCast::isWater = water;
        f.step();

        EXPECT_TRUE(HeliController::isGravity);
        EXPECT_TRUE(f.body->useGravity) << "the body is switched before its 0.1 s lookup";
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(f.cameras[i]->is_enabled());
        EXPECT_TRUE(f.cameras[3]->is_enabled()) << "the fall camera";
        // Over land this is 3 / 60 = 0.05; over water both steps push, giving 23 / 60, about
        // 0.383.
        const float push = (water ? 1.5f * 2 + 2 * 10 : 1.5f * 2) * kDt;
        EXPECT_NEAR(f.plane->position().z, push, 1e-5) << "water " << water;
        // Nose down toward (10 + 5) x 1.2 = 18 degrees, once or twice, then the level-stick
        // pitch of the frame.
        float pitch = lerp_angle(0, 18, 2 * kDt);
        // Each pass closes 2 / 60 of the gap to 18: the first gives 0.6, the second 0.6 + 17.4 /
        // 30 = 1.18. Levelling then takes off a sixtieth, leaving 0.59 over land and about 1.16
        // over water.
        if (water) pitch = lerp_angle(pitch, 18, 2 * kDt);
        EXPECT_NEAR(f.heli->attitude().x, lerp_angle(pitch, 0, kDt), 1e-5);

        // Full throttle for five seconds would end a stall if gravity depended on the current
        // speed, so this shows that it latches.
        f.throttle->set_value(1);
        f.step_seconds(5);
        EXPECT_TRUE(f.body->useGravity) << "gravity, once on, stays on";
        EXPECT_TRUE(HeliController::isGravity);
    }
}

TEST(HeliController, StoppedOnWaterAtTheGroundSinks) {
    // Height 2 is too low for a stall, so gravity here can come only from the water rule. The fall
    // camera staying off tells the two causes apart.
    FlightWorld f({.position = {0, 2, 0}});
    rayCast::isWater = true;
    f.step();
    EXPECT_TRUE(HeliController::isGravity);
    EXPECT_FALSE(f.cameras[3]->is_enabled()) << "only a stall switches to the fall camera";
}

TEST(HeliController, LaunchedInTheAirHoldsFourTenthsForTheFirstSecond) {
    FlightWorld f({.position = {0, 50, 0}, .isFly = true, .throttle = 0.2f});
    f.step();
    EXPECT_EQ(f.throttle->value, 0.2f) << "a launch keeps the scene's throttle";
    // Looked at right after the first step because the clip is short-lived: length 1 at speed 50
    // lasts 0.02 s, little more than one frame.
    EXPECT_TRUE(f.gear2->is_playing("aircraft_landing_Gear"));
    EXPECT_EQ(f.gear2->state("aircraft_landing_Gear").speed, 50);

    f.throttle->set_value(1);
    // With the first step this makes 56 frames, about 0.93 s, which stays inside the one-second
    // hold even though the throttle is fully open.
    for (int i = 0; i < 55; ++i) {
        f.step();
        ASSERT_EQ(f.heli->current_speed(), 0.4f) << "frame " << i;
    }
    // Twelve more frames end about 8 frames past the hold. Easing toward 1, each adds at most 0.6
    // x 0.2 / 60 = 0.002, so the speed reaches roughly 0.416.
    f.step_seconds(0.2);
    const float after = f.heli->current_speed();
    EXPECT_GT(after, 0.4f);
    EXPECT_LT(after, 0.42f) << "eases from 0.4 at rate 0.2 per second";
    EXPECT_FALSE(HeliController::isGravity);
}

TEST(HeliController, StickLosesEffectBelowHalfSpeedButJoyPosKeepsItsValue) {
    FlightWorld f({.throttle = 0});
    f.step();
    f.throttle->set_value(1);
    Aircraft_Handle::position = {0.95f, 0};
    // Waiting for 0.6 gives a margin over the 0.5 limit, so the stick is sampled throughout the
    // two seconds that follow.
    ASSERT_TRUE(f.step_until([&] { return f.heli->current_speed() > 0.6f; }));
    f.step_seconds(2);
    const float held_x = f.heli->smoothed_stick().x;
    ASSERT_GT(held_x, 0.2f);

    // Let go of the stick and hold the airplane back until it is below 0.5.
    f.activator->pressed();
    ASSERT_TRUE(f.step_until([&] { return f.heli->current_speed() <= 0.5f; }));
    // Released only now, at or below 0.5. Letting go earlier would let the smoothed stick ease
    // back toward 0 while it was still being sampled, and nothing would be left to keep.
    Aircraft_Handle::position = {0, 0};
    const Vec2 kept = f.heli->smoothed_stick();
    EXPECT_GT(kept.x, 0.1f);
    const float heading = f.heli->attitude().y;
    f.step_seconds(0.5);
    EXPECT_EQ(f.heli->smoothed_stick(), kept);
    EXPECT_NE(f.heli->attitude().y, heading) << "still turning as if the stick were held";
}

TEST(HeliController, BirdStrikeJoltsTheRollTarget) {
    FlightWorld f({.position = {0, 50, 0}, .isFly = true, .throttle = 0.4f});
    f.step();
    // Raised after the first step because scene start clears it. The next step consumes the flag
    // and leaves 0.1 in the smoothed stick.
    HeliController::isPlane_hitted = true;
    f.step();
    EXPECT_FALSE(HeliController::isPlane_hitted);
    EXPECT_FLOAT_EQ(f.heli->smoothed_stick().x, 0.1f);
    // Speed stays about 0.4, so the stick is not sampled again: roll toward -2.5 degrees.
    f.step_seconds(4);
    EXPECT_NEAR(f.heli->attitude().z, -2.5f, 0.02f);
    EXPECT_FLOAT_EQ(f.heli->smoothed_stick().x, 0.1f);
    EXPECT_NE(f.heli->attitude().y, 0) << "and turns slowly";
}

// A launched airplane just above the ground, nose 10 degrees down, descends through 2.
TEST(HeliController, GroundHoldNeedsLoweredGearOverLand) {
    struct Case {
        const char* name;
        bool gear_lowered;
        bool water;
        bool held_at_2;
    };
    const Case cases[] = {
        {"gear lowered over land", true, false, true},
        {"gear raised", false, false, false},
        {"over water", true, true, false},
    };
    for (const Case& c : cases) {
        // The nose-down attitude carries the airplane from 2.2 through 2, so the rows differ only
        // in whether something stops it there.
        FlightWorld f({.position = {0, 2.2f, 0}, .euler = {10, 0, 0}, .isFly = true});
        f.set_field("isLandingGear", c.gear_lowered);
        rayCast::isWater = c.water;
        // Staying under one second keeps the launch speed at 0.4 in all rows, so neither a stall
        // nor the slow-on-water rule can pull the airplane down.
        f.step_seconds(0.9);
        if (c.held_at_2)
            EXPECT_EQ(f.height(), 2.0f) << c.name;
        else
            EXPECT_LT(f.height(), 1.95f) << c.name;
        EXPECT_FALSE(HeliController::isGravity) << c.name;
    }
}

TEST(HeliController, CeilingPinsTheHeightJustUnderIt) {
    // Positive x is nose down, so 340 is 20 degrees nose up and the airplane climbs the last half
    // unit into the ceiling.
    FlightWorld f({.position = {0, 149.5f, 0}, .euler = {340, 0, 0}, .isFly = true},
                  [](HeliController& h) { h.transform_y_val = 150; });
    f.step_seconds(0.5);
    // Compared exactly because the height is set to this value, not eased toward it. The second
    // check shows that further climbing frames keep it there.
    EXPECT_EQ(f.height(), 150 - 0.001f);
    f.step_seconds(0.3);
    EXPECT_EQ(f.height(), 150 - 0.001f);
}

TEST(HeliController, HoldPullsSpeedToZeroAndBoostRecoversOnRelease) {
    for (bool boost_on : {false, true}) {
        FlightWorld f;
        f.step();
        f.throttle->set_value(1);
        f.step_seconds(4);
        ASSERT_GT(f.heli->current_speed(), 0.4f);

        // Called by name through the runtime, the way a button binding would reach it, so the
        // registered method is tested as well.
        f.w.runtime.call(*f.activator, "pressed");
        f.step();
        EXPECT_TRUE(f.btnHold->active_self());
        EXPECT_EQ(f.heli->boost_factor(), 0);
        f.step_seconds(5);
        EXPECT_LT(f.heli->current_speed(), 0.01f) << "full throttle, yet toward 0";

        // Chosen while the hold is still on, since release picks its target from the button shown:
        // 1 for x1 and 1.35 for xx.
        f.x1Btn->set_active(!boost_on);
        f.xxBtn->set_active(boost_on);
        f.w.runtime.call(*f.activator, "notpressed");
        f.step();
        EXPECT_FALSE(f.btnHold->active_self());
        const float target = boost_on ? 1.35f : 1.0f;
        // The first frame after release starts from 0 and closes 0.8 / 60 of the gap: about 0.0133
        // for a target of 1, or 0.018 for 1.35.
        EXPECT_NEAR(f.heli->boost_factor(), target * 0.8f * kDt, 1e-6);
        // After six seconds at rate 0.8 less than one percent of the gap is left, which is what
        // the tolerance below allows.
        f.step_seconds(6);
        EXPECT_NEAR(f.heli->boost_factor(), target, 0.01f * target);
    }
}

TEST(HeliController, SpeedReadoutAndNeedle) {
    struct Case {
        float speed;
        const char* text;
        float needle;
    };
    // The label is speed x 280 / 1.5, rounded and padded to three digits; the needle is 185 - 140
    // x speed. At 0.5 that gives 93.33, shown as "093", and 185 - 70 = 115.
    const Case cases[] = {
        {0, "000", 185},    {1, "187", 45},           {0.5f, "093", 115},
        {1.35f, "252", -4}, {0.004f, "001", 184.44f},  // 0.7467 rounds up
    };
    FlightWorld f;
    f.step();
    for (const Case& c : cases) {
        f.set_field("speed", c.speed);
        // Called directly instead of stepping, so no flight step can change the speed that was
        // just set.
        f.heli->speedo();
        EXPECT_EQ(f.speed_label->text, c.text) << c.speed;
        EXPECT_NEAR(f.heli->displayV, c.speed * 280, 1e-3);
        // Compared as an angle difference because -4 degrees may be read back as 356.
        EXPECT_NEAR(delta_angle(f.needle->euler().z, c.needle), 0, 1e-2) << c.speed;
    }
    // The same reading again puts back a label and a needle that something else changed.
    f.speed_label->text = "xyz";
    f.needle->set_euler({0, 0, 10});
    f.heli->speedo();
    EXPECT_EQ(f.speed_label->text, "001");
    EXPECT_NEAR(delta_angle(f.needle->euler().z, 184.44f), 0, 1e-2);
}

TEST(HeliController, EngineSoundNeedsALifeOfZeroOrMore) {
    struct Case {
        const char* scene;
        int life;
        double at;  // when the engine loop is put in
    };
    // In the last column 0 means the loop is in after the first frame, 2.5 that it is missing then
    // but present by 2.6 s, and -1 that it never arrives.
    const Case cases[] = {{"Level3", 0, 0}, {"Level1", 5, 2.5}, {"Level9", -1, -1}};
    for (const Case& c : cases) {
        FlightWorld f({.position = {0, 2, 0}, .scene = c.scene});
        f.w.prefs->set_int("health_Index", c.life);
        f.step();
        EXPECT_EQ(f.engine->clip != nullptr, c.at == 0) << c.scene;
        f.step_seconds(2.6);
        EXPECT_EQ(f.engine->clip != nullptr, c.at >= 0) << c.scene;
        EXPECT_EQ(f.engine->mute, c.at < 0) << c.scene;
        if (c.life < 0) {
            // A resting engine would be set to 0.3, so finding 0.77 again shows that the
            // controller did not write the pitch.
            f.engine->set_pitch(0.77f);
            f.playing(true);
            f.step();
            EXPECT_EQ(f.engine->pitch, 0.77f) << "a negative life leaves the pitch alone";
        } else {
            EXPECT_EQ(f.engine->pitch, 0.3f) << "at rest the pitch is 0.3";
        }
    }
}

TEST(HeliController, SceneStartSavesNotFailedAndResetsSharedFlags) {
    FlightWorld f;
    // Each value is first put in the opposite state, so the checks prove that scene start resets
    // it and not that it merely held its default.
    f.w.prefs->set_int("Failed", 1);
    HeliController::isPlane_hitted = true;
    HeliController::islanded_Success = false;
    f.step();
    EXPECT_EQ(f.w.prefs->get_int("Failed"), 0);
    EXPECT_FALSE(HeliController::isPlane_hitted);
    EXPECT_TRUE(HeliController::islanded_Success);
    EXPECT_EQ(f.w.runtime.time().target_frame_rate, 60);
    EXPECT_TRUE(f.cameras[0]->is_enabled());
    EXPECT_FALSE(f.Speed_particles->active_self());
    EXPECT_TRUE(f.shadow_without_Wings->active_self());
}

TEST(HeliController, FuelEndForceFallsWithoutNosingDown) {
    FlightWorld f({.position = {0, 30, 0}, .isFly = true});
    f.step();
    const Vec3 before = f.plane->position();
    // No frame is stepped between the two position readings, so the movement of 0.05 comes from
    // the message alone.
    f.w.runtime.send_message(*f.plane, "fuel_end_force");
    EXPECT_TRUE(HeliController::isGravity);
    EXPECT_TRUE(f.body->useGravity);
    EXPECT_TRUE(f.cameras[3]->is_enabled());
    EXPECT_FALSE(f.cameras[0]->is_enabled());
    EXPECT_NEAR(f.plane->position().z - before.z, 1.5f * 2 * kDt, 1e-5);
    EXPECT_EQ(f.heli->attitude().x, 0);
}

TEST(HeliController, HeightSampleOffersGearAndBrakeButtons) {
    // On the ground: the brake comes out, the gear button does not (below 4).
    {
        FlightWorld f;
        // Heights are sampled on a 0.1 s timer, so 0.15 s covers one sample without reaching a
        // second.
        f.step_seconds(0.15);
        EXPECT_TRUE(f.brakeObj->active_self());
        EXPECT_FALSE(f.landingGear->active_self());
        EXPECT_FLOAT_EQ(f.heli->sampled_height(), 2);
    }
    // In the air between 4 and 30: the gear button comes out with its lowered-gear face the
    // first time when the mission started on the ground.
    {
        FlightWorld f({.position = {0, 12, 0}});
        f.playing(false);  // no flight step: no stall
        f.step_seconds(0.15);
        EXPECT_TRUE(f.landingGear->active_self());
        EXPECT_TRUE(f.landingGearPressed->active_self());
        EXPECT_FALSE(f.landingGearUnpressed->active_self());
        EXPECT_FALSE(f.landingGearUnpressed_txt->active_self());
        EXPECT_TRUE(f.heli->is_invoking("play_blink"));
        EXPECT_FALSE(f.alert_for_Altitude->active_self());
    }
    // Above gear_hide_height the button is withdrawn, and hidden 1 s later.
    {
        // Starts at 12 to bring the button out first, then moves to 40, since withdrawing can be
        // seen only on a button already shown.
        FlightWorld f({.position = {0, 12, 0}});
        f.playing(false);
        f.step_seconds(0.15);
        ASSERT_TRUE(f.landingGear->active_self());
        f.plane->set_position({0, 40, 0});
        f.step_seconds(0.15);
        EXPECT_TRUE(f.landingGear->active_self());
        f.step_seconds(1);
        EXPECT_FALSE(f.landingGear->active_self());
    }
}

TEST(HeliController, SpeedStreaksNeedHeightSpeedAndNoPauseOrFuelOffer) {
    FlightWorld f({.position = {0, 60, 0}, .isFly = true});
    Object& offer = f.w.make("FuelOffer");
    offer.set_active(false);
    MissionView::current.alert_fuel = &offer;
    f.step();
    // Ends the launch hold, which would otherwise pin the speed at 0.4 and overwrite the 0.9 set
    // next.
    f.set_field("isFly", false);
    f.set_field("speed", 0.9f);
    f.throttle->set_value(1);
    f.step_seconds(0.15);
    EXPECT_TRUE(f.Speed_particles->active_self());
    offer.set_active(true);
    f.step_seconds(0.1);
    EXPECT_FALSE(f.Speed_particles->active_self());
    offer.set_active(false);
    MissionFlags::isPause = true;
    f.step_seconds(0.1);
    EXPECT_FALSE(f.Speed_particles->active_self());
}

TEST(HeliController, WingsUnfoldAboveTwoTenthsAndFoldBelow) {
    FlightWorld f;
    f.step();
    f.set_field("speed", 0.25f);
    // Full throttle keeps the eased speed from sinking below 0.2 within the step; the closed
    // throttle further down does the reverse for folding.
    f.throttle->set_value(1);
    f.step();
    EXPECT_TRUE(f.wings->is_playing("Wings_open"));
    EXPECT_FLOAT_EQ(f.wings->state("Wings_open").speed, 0.35f);
    f.throttle->set_value(0);
    f.set_field("speed", 0.1f);
    f.step();
    EXPECT_TRUE(f.wings->is_playing("Wings_close"));
    EXPECT_FLOAT_EQ(f.wings->state("Wings_close").speed, 0.5f);
}

TEST(HeliController, SceneCheckNamesWhatIsMissing) {
    FlightWorld f;
    const ClassInfo* info = f.w.registry.find<HeliController>();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->field("Throttle")->required);
    EXPECT_TRUE(info->field("All_camera")->required);
    // Drops the fall camera, leaving a list that is filled but too short, which the required flag
    // alone would not report.
    f.heli->All_camera.resize(3);
    std::string all;
    // All messages are joined before searching, so the test does not depend on the order or number
    // of checks.
    for (auto& check : info->checks)
        all += check(*f.heli) + ";";
    EXPECT_NE(all.find("All_camera: needs at least 4 (entry 3 is the fall camera)"),
              std::string::npos)
        << all;
}

}  // namespace
}  // namespace td::testing

namespace td::testing {
namespace {

// The intro's end hands the view to the gameplay camera: a camera chosen meanwhile gives way,
// so one camera is enabled, and the camera button goes on from the gameplay camera.
TEST(Cameras, HandingTheViewBackLeavesOneCameraEnabled) {
    FlightWorld f;
    f.step();
    f.heli->switchCamera();
    ASSERT_TRUE(f.cameras[1]->is_enabled());
    f.heli->take_view(f.cameras[0]);
    // Counts across all four cameras, so one left on by the switch is noticed even when entry 0 is
    // correctly enabled.
    int enabled = 0;
    for (Camera* c : f.cameras)
        enabled += c->is_enabled();
    EXPECT_EQ(enabled, 1);
    EXPECT_TRUE(f.cameras[0]->is_enabled());
    // Moving on to entry 1 shows that take_view also reset the position in the list; continuing
    // from the earlier choice would have gone past it.
    f.heli->switchCamera();
    EXPECT_TRUE(f.cameras[1]->is_enabled());
    EXPECT_FALSE(f.cameras[0]->is_enabled());
}

}  // namespace
}  // namespace td::testing
