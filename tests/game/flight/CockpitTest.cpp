// The cockpit controls and instruments: the gear toggle with its lock and clips, the boost
// faces, the activator's choice of airplane and its mission clock, the yoke, the overlay speed
// dial and the direction arrow.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/Yoke.h"
#include "game/flight/indictorDir.h"
#include "game/flight/speedometer.h"
#include "game/state/Choices.h"
#include "game/store/Store_Manager.h"
#include "platform/ui/Overlay.h"
#include "tests/game/flight/FlightWorld.h"
#include "tests/support/HeadlessGame.h"

namespace td::testing {
namespace {

// ---- the gear toggle ----

TEST(Gear, ASecondPressWithinSixAndAHalfSecondsIsIgnored) {
    FlightWorld f;
    f.step();
    ASSERT_TRUE(f.heli->landing_gear_lowered());
    f.heli->landingDownGear();
    EXPECT_FALSE(f.heli->landing_gear_lowered()) << "the flag follows the button at once";
    EXPECT_FALSE(f.landingGearPressed->active_self());
    EXPECT_TRUE(f.landingGearUnpressed->active_self());
    EXPECT_TRUE(f.landingGearUnpressed_txt->active_self());
    f.step_seconds(3);
    f.heli->landingDownGear();
    EXPECT_FALSE(f.heli->landing_gear_lowered());
    // The presses come 0, 3 and 6.6 seconds after the first. The ignored press at 3 s must not
    // start the lock again: if it did, the gear would stay locked until 9.5 s and the third press
    // would do nothing.
    f.step_seconds(3.6);
    EXPECT_TRUE(f.heli->gear_unlocked());
    f.heli->landingDownGear();
    EXPECT_TRUE(f.heli->landing_gear_lowered());
    EXPECT_TRUE(f.landingGearPressed->active_self());
    EXPECT_FALSE(f.landingGearUnpressed->active_self());
    EXPECT_EQ(PlaySound::played.size(), 0u) << "no sound manager in this world";
}

TEST(Gear, RaisingHidesTheBrakeAtOnceAndARaisedGearIsNeverOfferedIt) {
    FlightWorld f;
    f.step_seconds(0.3);  // the height sample offers the brake on the ground
    ASSERT_TRUE(f.brakeObj->active_self());
    f.heli->landingDownGear();
    EXPECT_FALSE(f.brakeObj->active_self()) << "hidden at once, without its clip";
    // Eight seconds outlast the 6.5 s gear lock, so the brake is still checked as hidden after the
    // button works again.
    f.step_seconds(8);
    EXPECT_FALSE(f.brakeObj->active_self());
}

TEST(Gear, EachAirplanePlaysItsOwnClipsAndEveryIndexLocks) {
    struct Case {
        int plane;
        bool second;  // on gearAnim2
        // Null means this airplane has no clip, in which case neither player may run while the
        // gear flag still toggles.
        const char *raise, *lower;
        // Where raise and lower name the same clip, lowering plays it backwards at -1. Airplane 1
        // has a clip of its own for each direction, so both run forward at 1.
        float lower_speed;
    };
    const Case cases[] = {
        {0, true, "aircraft_landing_Gear", "aircraft_landing_Gear", -1},
        {1, false, "GearRaise", "ladingGear", 1},
        {2, true, "aircraft_landing_Gear", "aircraft_landing_Gear", -1},
        {3, true, "Boing_landing", "Boing_landing", -1},
        {4, true, "Boeing 737_landing", "Boeing 737_landing", -1},
        {5, true, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("airplane " + std::to_string(c.plane));
        FlightWorld f;
        f.step();
        // The choice changes after the world's first frame, so the toggle has to look it up when
        // the button is pressed. A clip picked once at scene start would fail every case whose
        // clips differ from the starting airplane's.
        Choices::plane_number = c.plane;
        Animation* player = c.second ? f.gear2 : f.gear;
        f.heli->landingDownGear();  // raise
        if (c.raise) {
            EXPECT_TRUE(player->is_playing(c.raise));
            EXPECT_EQ(player->state(c.raise).speed, 1);
        } else {
            EXPECT_FALSE(f.gear->is_playing() || f.gear2->is_playing());
        }
        // The two waits straddle the end of the lock: 6.4 s is just inside 6.5, and 0.2 s more
        // makes 6.6, just past it. This runs for airplane 5 too, so the lock cannot depend on a
        // clip being played.
        f.step_seconds(6.4);
        f.heli->landingDownGear();
        EXPECT_FALSE(f.heli->landing_gear_lowered()) << "still locked";
        f.step_seconds(0.2);
        f.heli->landingDownGear();  // lower
        EXPECT_TRUE(f.heli->landing_gear_lowered());
        if (c.lower) {
            EXPECT_TRUE(player->is_playing(c.lower));
            EXPECT_EQ(player->state(c.lower).speed, c.lower_speed);
        }
        // The choice is a static that outlives this world, so it goes back to 0 before the next
        // case or test builds its own.
        Choices::plane_number = 0;
    }
}

// ---- boost ----

TEST(Boost, TogglesItsFacesAndTheFactor) {
    FlightWorld f;
    f.step();
    // No frame is stepped between a press and its checks, so the flag, the factor and both faces
    // have to change inside the call itself.
    f.heli->boostButton();
    EXPECT_TRUE(f.heli->boost_on());
    EXPECT_FLOAT_EQ(f.heli->boost_factor(), 1.35f);
    EXPECT_FALSE(f.x1Btn->active_self());
    EXPECT_TRUE(f.xxBtn->active_self());
    f.heli->boostButton();
    EXPECT_FALSE(f.heli->boost_on());
    EXPECT_FLOAT_EQ(f.heli->boost_factor(), 1);
    EXPECT_TRUE(f.x1Btn->active_self());
    EXPECT_FALSE(f.xxBtn->active_self());
}

// ---- the activator ----

struct ActivatorWorld {
    TestWorld w;
    // None of these pointers owns its object. The activator stays valid after add_root because
    // moving the unique_ptr hands over ownership and leaves the object where it is in memory.
    plane_activator* act = nullptr;
    std::vector<Object*> planes;
    Object* score = nullptr;
    Object* time_end = nullptr;
    Text* label = nullptr;

    explicit ActivatorWorld(bool timed, float time = 60, int chosen = 0) {
        register_everything(w.registry);
        w.registry.reset_class_values();
        // Written after the class values are reset, so the reset cannot overwrite the test's
        // choice, and before the activator joins the runtime, which is when it reads the choice.
        Choices::plane_number = chosen;
        for (int i = 0; i < 4; ++i)
            planes.push_back(&w.make("Plane" + std::to_string(i)));
        score = &w.make("Score");
        // The score and the time-end text start hidden, so a test that finds one shown knows the
        // activator did it.
        score->set_active(false);
        label = &score->add_component<Text>();
        time_end = &w.make("TimeEnd");
        time_end->set_active(false);
        // Built outside the runtime and added only once its fields are filled in. Its start-up
        // already runs within add_root, as the first activator test relies on by checking the
        // result without stepping a frame; fields set later would miss it.
        auto o = std::make_unique<Object>("Activator");
        act = &o->add_component<plane_activator>();
        for (Object* p : planes)
            act->players.emplace_back(p);
        act->Score = score;
        act->time_end_text = time_end;
        act->isTime_Based = timed;
        act->missionTime = time;
        w.runtime.add_root(std::move(o));
    }
    ~ActivatorWorld() { Choices::plane_number = 0; }
    void step(int n = 1) { w.step(n); }
};

TEST(Activator, ShowsOnlyTheChosenAirplaneAndTheTimerOnlyWhenTimed) {
    for (bool timed : {false, true}) {
        ActivatorWorld a(timed, 60, 2);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a.planes[size_t(i)]->active_self(), i == 2) << i;
        EXPECT_EQ(a.score->active_self(), timed);
        EXPECT_EQ(plane_activator::instance.get(), a.act);
        EXPECT_EQ(a.act->selected_player(), a.planes[2]);
        if (timed) {
            // This is the label as start-up leaves it. The first frame replaces it with the
            // running time, so a step before this check would break it.
            EXPECT_EQ(a.label->fontSize, 30);
            EXPECT_EQ(a.label->text, "Time Left : ");
        }
    }
}

TEST(Activator, TheClockReadsWholeSecondsAndFailsTheFrameAfterItPassesZero) {
    ActivatorWorld a(true, 60);
    a.step();
    EXPECT_EQ(a.label->text, "Time : 60 Sec");
    a.step(60);
    EXPECT_EQ(a.label->text, "Time : 59 Sec");
    // 60 s is 3600 frames; the frame that passes below 0 still counts.
    a.step(3600 - 61);
    // So far 1 + 60 + 3539 = 3600 frames have run, which uses up the 60 s without going below
    // zero.
    EXPECT_GE(a.act->missionTime, 0);
    a.step();
    EXPECT_LT(a.act->missionTime, 0);
    // Passing zero and failing are two separate frames: frame 3601 takes the time below zero, and
    // frame 3602 sees that and fails the mission.
    EXPECT_FALSE(MissionFlags::isFailed);
    a.step();
    EXPECT_TRUE(MissionFlags::isFailed);
    EXPECT_TRUE(plane_activator::is_missionTimeOver);
    EXPECT_TRUE(a.time_end->active_self());
}

TEST(Activator, AnEndedOrPausedMissionIsNotFailedByTheClockUntilThePauseEnds) {
    struct Case {
        const char* name;
        // Points at the static flag itself, so one loop can raise and clear either of them.
        bool* flag;
        bool fails_after;  // once the flag is cleared again
    };
    const Case cases[] = {
        {"paused", &MissionFlags::isPause, true},
        {"complete", &MissionFlags::isComplete, true},
    };
    for (const Case& c : cases) {
        // Half a second is 30 frames, so the 60 frames stepped under the flag run well past the
        // end of the time.
        ActivatorWorld a(true, 0.5f);
        a.step();
        *c.flag = true;
        a.step(60);
        EXPECT_FALSE(MissionFlags::isFailed) << c.name;
        EXPECT_FALSE(plane_activator::is_missionTimeOver) << c.name;
        *c.flag = false;
        // One frame is enough to fail the mission. Had the clock stood still at about 0.48 s, some
        // 29 more would be needed, so time runs on under either flag and only the failure is held
        // back.
        a.step();
        EXPECT_EQ(MissionFlags::isFailed, c.fails_after) << c.name;
    }
}

TEST(Activator, TheClockStandsDuringTheLowFuelHold) {
    ActivatorWorld a(true, 60);
    a.step();
    // Unlike pause and completion, this flag stops the countdown itself, so the time must be
    // exactly equal after two seconds, not merely close.
    MissionFlags::end_fuel_once = true;
    const float left = a.act->missionTime;
    a.step(120);
    EXPECT_EQ(a.act->missionTime, left);
}

TEST(Activator, TheHoldControlFollowsItsPointer) {
    ActivatorWorld a(false);
    a.act->pressed();
    EXPECT_TRUE(a.act->buttonHold);
    a.act->notpressed();
    EXPECT_FALSE(a.act->buttonHold);
}

// ---- one HUD for the four airplanes ----

// Level1 as shipped, with airplane 2 chosen in the store: the HUD's controls are bound once,
// to the activator, and reach airplane 2 only.
TEST(OneHud, APressOfBoostReachesTheChosenAirplaneOnce) {
    // Set before the scene loads, because the activator shows its airplane at start-up and does
    // not wait for a later change.
    Choices::plane_number = 2;
    HeadlessGame g;
    GameSetup setup;
    setup.script = {{"profile", {{"health_Index", 30000}, {"level_played", 5}}},
                    {"events", {{{"at", 2}, {"tap", "/HUD/GamePlay/BoostHolder/Boost"}}}}};
    ASSERT_EQ(g.load_file(std::filesystem::path(TD_ASSETS_DIR) / "scenes/Level1.json", setup), "");
    // Three seconds take in the tap at second 2 and leave a second for it to arrive.
    g.step(3 * 60);
    Choices::plane_number = 0;
    for (int i = 0; i < 4; ++i) {
        Object* plane = g.find("/Airplanes/Plane" + std::to_string(i));
        EXPECT_EQ(plane->active_self(), i == 2) << i;
        // Boost is a toggle, so this also counts presses: a second delivery of the same tap would
        // switch airplane 2 off again, and a delivery to the others would switch them on.
        EXPECT_EQ(plane->get_component<HeliController>()->boost_on(), i == 2) << i;
    }
    EXPECT_TRUE(g.find("/HUD/GamePlay/BoostHolder/Boost/XX")->active_self());
    EXPECT_FALSE(g.find("/HUD/GamePlay/BoostHolder/Boost/X1")->active_self());
}

// ---- instruments ----

TEST(Yoke, FollowsTheStickAlongItsAxesFromWhereItStarted) {
    TestWorld w;
    register_everything(w.registry);
    w.registry.reset_class_values();
    Object& o = w.make("Yoke");
    // A start away from the origin tells an offset from an absolute position: full pitch must give
    // y = 2 + 0.3 = 2.3, not 0.3.
    o.set_local_position({1, 2, 3});
    Yoke& y = o.add_component<Yoke>();
    w.step();
    EXPECT_NEAR(y.PitchAxis.length(), 1, 1e-5) << "normalised at the start";
    Aircraft_Handle::position = {1, 1};
    // Each of the 1200 frames leaves 59/60 of the remaining gap, so about e^-20 of it is left, far
    // below the tolerances.
    w.step_seconds(20);
    // Lerp by the frame time each frame: long enough to arrive.
    EXPECT_NEAR(y.pitch, 0.3f, 1e-3);
    EXPECT_NEAR(y.roll, -30, 1e-2);
    EXPECT_NEAR(o.local_position().y, 2.3f, 1e-3);
    // The remainder folds the angle into -180..180, so a roll stored as 330 compares as -30.
    EXPECT_NEAR(std::remainder(o.local_euler().z, 360.0f), -30, 0.05);
    // The stick position is static and would otherwise still be pushed over in the next test.
    Aircraft_Handle::position = {0, 0};
}

TEST(Speedometer, ReadsItsBodyScaledByTheFrameTimeAndTurnsTheNeedle) {
    TestWorld w;
    register_everything(w.registry);
    Object& o = w.make("Plane");
    Rigidbody& body = o.add_component<Rigidbody>();
    Object& readout = w.make("Readout");
    Text& text = readout.add_component<Text>();
    speedometer& s = o.add_component<speedometer>();
    s.speedText = &readout;
    s.topSpeed = 100;
    s.stopAngle = -90;
    s.topSpeedAngle = 180;
    s.needleTex = std::make_shared<Texture>();
    s.needleTex->width = 64;
    s.needleTex->height = 17;
    w.step();
    EXPECT_EQ(text.text, "0.000") << "a body at rest, or moved by its transform";

    body.set_velocity({0, 0, 50});
    // Called by hand so that exactly one reading is taken of the velocity just set, with no world
    // step in between.
    s.frame();
    // 50 x 3.6 / 60 x 10 = 30, doubled for the needle.
    EXPECT_NEAR(s.displayV, 30, 1e-3);
    EXPECT_EQ(text.text, "30.000");
    EXPECT_NEAR(s.speedMov, 60, 1e-3);

    Overlay ov;
    ov.begin(1000, 500, nullptr);
    s.overlay(ov);
    ASSERT_EQ(ov.commands().size(), 1u) << "no dial texture: the needle only";
    const OverlayCommand& needle = ov.commands()[0];
    // At 2:1 the dial's 0.75 H would run off the bottom: it stands on the 2 % strip instead.
    const float cx = 450 + 75, cy = 490 - 150 + 75;
    // The needle value 60 is 0.6 of the top speed 100, and the sweep from -90 to 180 covers 270
    // degrees, so the needle stands at -90 + 162 = 72.
    EXPECT_NEAR(needle.rotation, -90 + 270 * 0.6f, 1e-3);
    // The dial is 0.15 x 1000 = 150 wide and starts at x = 450. Its bottom stands at 490, 2 % of
    // 500 above the screen's edge, so its centre is (525, 415).
    EXPECT_EQ(needle.pivot, (Vec2{cx, cy}));
    EXPECT_EQ(needle.rect, (Rect{cx, cy - 8, 60, 8}));
}

// The dial and its needle at every screen shape a player may have, portrait to 32:9: the dial
// stays whole on the screen (where 0.75 H fits it stands there, as at 4:3) and the needle,
// turned about the dial's centre, stays inside the dial over its whole sweep.
TEST(Speedometer, TheDialStaysWholeOnScreenAndTheNeedleInsideIt) {
    struct Case {
        int w, h;
        bool at_three_quarters;  // 0.75 H fits
    };
    // At 1024x768 the dial ends at 576 + 153.6 = 729.6 and fits; at 1280x720 it would end at 540 +
    // 192 = 732, past the bottom. At 6000x600 a side of 0.15 x 6000 = 900 is taller than the
    // screen, so moving the dial up is not enough and it has to shrink.
    const Case cases[] = {
        {1024, 768, true},   {800, 600, true},    {768, 1024, true},
        {1280, 720, false},  {800, 480, false},   {2400, 1080, false},
        {2520, 1080, false}, {3840, 1080, false}, {6000, 600, false},
    };
    TestWorld w;
    register_everything(w.registry);
    Object& o = w.make("Plane");
    o.add_component<Rigidbody>();
    speedometer& s = o.add_component<speedometer>();
    s.speedText = &w.make("Readout");
    s.speedText->add_component<Text>();
    s.stopAngle = 135;  // the mission airplanes' sweep
    s.topSpeedAngle = 405;
    s.dialTex = std::make_shared<Texture>();
    s.needleTex = std::make_shared<Texture>();
    s.needleTex->width = 128;
    s.needleTex->height = 16;
    w.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Zero, half and top speed put the needle at 135, 270 and 405 degrees: both ends of the
        // sweep and its middle.
        for (float speed : {0.0f, 0.5f * s.topSpeed, s.topSpeed}) {
            s.speedMov = speed;
            Overlay ov;
            ov.begin(c.w, c.h, nullptr);
            s.overlay(ov);
            // With a dial texture set there are two commands, the dial first and the needle after
            // it, and the indexes below rely on that order.
            ASSERT_EQ(ov.commands().size(), 2u);
            const Rect dial = ov.commands()[0].rect;
            const OverlayCommand& needle = ov.commands()[1];
            EXPECT_GE(dial.y, 0);
            EXPECT_GE(dial.x, 0);
            EXPECT_LE(dial.x + dial.width, c.w);
            EXPECT_LE(dial.y + dial.height, c.h) << "the dial runs off the bottom";
            EXPECT_EQ(dial.width, dial.height);
            if (c.at_three_quarters) {
                EXPECT_EQ(dial, (Rect{0.45f * c.w, 0.75f * c.h, 0.15f * c.w, 0.15f * c.w}));
            }
            const Vec2 centre{dial.x + dial.width / 2, dial.y + dial.height / 2};
            EXPECT_EQ(needle.pivot, centre);
            const float a = needle.rotation * 3.14159265f / 180;
            const Rect& r = needle.rect;
            // No point of a rectangle lies farther from the centre than its farthest corner, so
            // the four corners stand for the whole needle.
            for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height},
                                Vec2{r.x + r.width, r.y + r.height}}) {
                const Vec2 d = corner - centre;
                const Vec2 turned{d.x * std::cos(a) - d.y * std::sin(a),
                                  d.x * std::sin(a) + d.y * std::cos(a)};
                // Turning about the centre keeps each corner's distance from it, so this limit
                // holds for the angles between the three sampled speeds as well.
                EXPECT_LE(turned.length(), dial.width / 2) << "the needle leaves the dial";
            }
        }
    }
}

TEST(DirectionArrow, TurnsByTheAngleBetweenThePositionAndTheLastTargetsForward) {
    TestWorld w;
    register_everything(w.registry);
    Object& plane = w.make("Plane");
    plane.set_position({10, 0, 0});
    Object& first = w.make("First");
    Object& last = w.make("Last");
    last.set_euler({0, 0, 0});  // forward +z: 90 degrees from +x
    // The first target faces +x, along the airplane's position, and would give 0 degrees. The 90
    // expected below can therefore only come from the last target.
    first.set_euler({0, 90, 0});
    Object& arrow = w.make("Arrow");
    indictorDir& d = arrow.add_component<indictorDir>();
    d.player_obj = &plane;
    d.targets = {&first, &last};
    w.step();
    EXPECT_NEAR(d.angleVal, 90, 1e-3);
    EXPECT_NEAR(std::remainder(arrow.euler().z, 360.0f), 0, 1e-3);

    // After frames at rest, a target turned by its parent and an airplane carried away count.
    w.step(3);
    Object& carrier = w.make("Carrier");
    // The target's own rotation is not touched from here on. Its forward changes only through the
    // carrier, so an angle kept from the frames at rest would show up as a stale 90.
    last.set_parent(&carrier);
    carrier.set_euler({0, 90, 0});  // forward +x: along the position
    w.step();
    // Near 1 the arc cosine is so steep that a float rounding error of about 1e-7 already becomes
    // some 0.03 degrees, hence the wider tolerance than for 90.
    EXPECT_NEAR(d.angleVal, 0, 0.05) << "an arc cosine near 1";
    // The position now points along -z while the target still faces +x, so the two are at right
    // angles again. This time only the airplane has moved.
    plane.set_position({0, 0, -10});
    w.step();
    EXPECT_NEAR(d.angleVal, 90, 1e-3);
    EXPECT_NEAR(std::remainder(arrow.euler().z, 360.0f), 0, 1e-3);
}

}  // namespace
}  // namespace td::testing
