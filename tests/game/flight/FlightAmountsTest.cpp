// How much the flight step does, at the thresholds where its behaviour changes: each table
// sits just below, at and just above one threshold and checks the amount, not only the sign.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/math/Mathf.h"
#include "tests/game/flight/FlightWorld.h"

namespace td::testing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Runs scene start without a flight step, so an airplane placed in the air does not stall
// before the test has set it up; the next step is the first flight frame.
void start_held(FlightWorld& f) {
    f.playing(false);
    f.step();
    f.playing(true);
}

// Keeps `speed` from frame to frame: the boost settled at 1 (boost off) and the throttle at
// the speed itself, so the eased speed has nowhere to go.
void cruise(FlightWorld& f, float speed) {
    f.set_field("speedBoost", 1.0f);
    f.throttle->set_value(speed);
    f.set_field("speed", speed);
}

void set_joy(FlightWorld& f, Vec2 joy) {
    f.set_field("joyPos", nlohmann::json::array({joy.x, joy.y}));
}

TEST(FlightAmounts, SpeedEasesTowardThrottleTimesBoostAtTwoTenthsPerSecond) {
    struct Case {
        float from, throttle;
    };
    for (const Case c : {Case{0, 1}, Case{0.5f, 0.2f}, Case{1, 0}}) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " throttle " + std::to_string(c.throttle));
        FlightWorld f({.position = {0, 2, 0}});
        start_held(f);
        cruise(f, c.from);
        f.throttle->set_value(c.throttle);
        f.step();
        EXPECT_FLOAT_EQ(f.heli->current_speed(), lerp(c.from, c.throttle, 0.2f * kDt));
        // Ten seconds cover 1 - e^-2 of the way.
        f.step_seconds(10 - kDt);
        const float expected = c.throttle + (c.from - c.throttle) * std::exp(-2.0f);
        EXPECT_NEAR(f.heli->current_speed(), expected, 2e-3f);
    }
}

// The heading turns by 16 x joyPos.x x speed degrees per second (8 x, at rate 2 dt). Below
// speed 0.5 the stick is not sampled, so a set joyPos stays for the whole second.
TEST(FlightAmounts, HeadingTurnsSixteenTimesStickTimesSpeedPerSecond) {
    struct Case {
        float joy_x, speed;
    };
    for (const Case c : {Case{0.5f, 0.4f}, Case{-1, 0.25f}, Case{0.2f, 0.45f}}) {
        SCOPED_TRACE("x " + std::to_string(c.joy_x) + " speed " + std::to_string(c.speed));
        FlightWorld f({.position = {0, 50, 0}});
        start_held(f);
        cruise(f, c.speed);
        set_joy(f, {c.joy_x, 0});
        f.step();
        const float first = lerp_angle(0, c.joy_x * c.speed * 8, 2 * kDt);
        EXPECT_NEAR(delta_angle(first, f.heli->attitude().y), 0, 1e-5f);
        f.step_seconds(1 - kDt);
        EXPECT_NEAR(delta_angle(0, f.heli->attitude().y), 16 * c.joy_x * c.speed, 1e-3f);
    }
}

// Pitch target joyPos.y x bend_yAxis below speed 0.3, x (bend_yAxis + 5) from 0.3 on.
TEST(FlightAmounts, PitchRangeWidensByFiveDegreesFromSpeedThreeTenths) {
    struct Case {
        float speed, target;
    };
    for (const Case c : {Case{0.29f, 10}, Case{0.3f, 15}, Case{0.31f, 15}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        FlightWorld f({.position = {0, 60, 0}});
        start_held(f);
        cruise(f, c.speed);
        set_joy(f, {0, 1});
        f.step();
        EXPECT_NEAR(f.heli->attitude().x, lerp_angle(0, c.target, kDt), 1e-5f);
        f.step_seconds(10);
        EXPECT_NEAR(f.heli->attitude().x, c.target, 0.01f);
    }
}

// A stall needs speed at most 0.1 and a height above 2.3, both at once.
TEST(FlightAmounts, StallAtATenthOrLessAboveHeightTwoPointThree) {
    struct Case {
        float height, speed;
        bool stalls;
    };
    const Case cases[] = {
        {2.29f, 0, false}, {2.3f, 0, false}, {2.31f, 0, true}, {10, 0.1f, true}, {10, 0.11f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + " speed " + std::to_string(c.speed));
        FlightWorld f({.position = {0, c.height, 0}});
        start_held(f);
        cruise(f, c.speed);
        f.step();
        EXPECT_EQ(HeliController::isGravity, c.stalls);
        EXPECT_EQ(f.body->useGravity, c.stalls);
        EXPECT_EQ(f.cameras[3]->is_enabled(), c.stalls);
    }
}

// The stick is sampled above speed 0.5; above 0.6 at a height of 3 or less its y is sampled a
// second time.
TEST(FlightAmounts, StickIsSampledOnlyAboveHalfSpeed) {
    struct Case {
        float speed, height;
        int y_samples;  // 0: joyPos untouched
    };
    const Case cases[] = {
        {0.5f, 10, 0}, {0.51f, 10, 1}, {0.6f, 3, 1}, {0.61f, 3, 2}, {0.61f, 3.01f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " height " + std::to_string(c.height));
        FlightWorld f({.position = {0, c.height, 0}});
        start_held(f);
        cruise(f, c.speed);
        Aircraft_Handle::position = {1, 1};
        f.step();
        float y = 0;
        for (int i = 0; i < c.y_samples; ++i)
            y = lerp(y, 1, kDt);
        const Vec2 joy = f.heli->smoothed_stick();
        EXPECT_FLOAT_EQ(joy.y, y);
        EXPECT_FLOAT_EQ(joy.x, c.y_samples ? lerp(0, 1 / 1.9f, kDt) : 0);
    }
}

// Roll toward -25 degrees per unit of joyPos.x, only while the sampled height is above 2.2.
TEST(FlightAmounts, RollsOnlyAboveASampledHeightOfTwoPointTwo) {
    for (float height : {2.19f, 2.2f, 2.21f}) {
        SCOPED_TRACE("height " + std::to_string(height));
        const bool rolls = height > 2.2f;
        FlightWorld f({.position = {0, height, 0}});
        start_held(f);
        cruise(f, 0.4f);
        set_joy(f, {0.5f, 0});
        // Delayed calls run after the frame, so no roll has used the first sample yet.
        ASSERT_TRUE(f.step_until([&] { return f.heli->sampled_height() != 0; }, 10));
        ASSERT_FLOAT_EQ(f.heli->sampled_height(), height);
        const float before = f.heli->attitude().z;
        EXPECT_EQ(before, 0) << "no roll before the first sample";
        f.step();
        const float first = rolls ? lerp_angle(0, -12.5f, 2 * kDt) : 0;
        EXPECT_NEAR(delta_angle(first, f.heli->attitude().z), 0, 1e-5f);
        f.step_seconds(4);
        EXPECT_NEAR(delta_angle(0, f.heli->attitude().z), rolls ? -12.5f : 0, 0.01f);
    }
}

// The height sample withdraws a shown gear button below 4 and from gear_hide_height (30) on.
TEST(FlightAmounts, GearButtonIsWithdrawnBelowFourAndFromTheHideHeight) {
    struct Case {
        float height;
        bool withdrawn;
    };
    const Case cases[] = {
        {3.99f, true}, {4, false}, {4.01f, false}, {29.99f, false}, {30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        FlightWorld f({.position = {0, c.height, 0}});
        f.playing(false);  // the height sample alone
        f.landingGear->set_active(true);
        f.step_seconds(0.15);
        EXPECT_EQ(f.heli->is_invoking("landingGear_false"), c.withdrawn);
        f.step_seconds(1);
        EXPECT_EQ(f.landingGear->active_self(), !c.withdrawn);
    }
}

// A scene or the inspector may hand the flight model any float; the readout shows what its
// three digits can and the run goes on.
TEST(FlightAmounts, AWildSpeedTargetKeepsTheReadoutInItsThreeDigits) {
    struct Case {
        const char* name;
        float boost;
    };
    const Case cases[] = {{"huge", 3e38f}, {"infinite", INFINITY}, {"not a number", NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld f({.position = {0, 2, 0}});
        f.step();
        // A scene's throttle with no range: the speed target goes wherever it says.
        f.throttle->value = c.boost;
        for (int i = 0; i < 120; ++i) {
            f.step();
            const std::string& text = f.speed_label->text;
            ASSERT_EQ(text.size(), 3u) << text << " at frame " << i;
            for (char d : text)
                ASSERT_TRUE(d >= '0' && d <= '9') << text << " at frame " << i;
            ASSERT_TRUE(std::isfinite(f.needle->euler().z)) << "frame " << i;
        }
        if (std::isfinite(c.boost)) {
            EXPECT_EQ(f.speed_label->text, "999");
        }
    }
}

}  // namespace
}  // namespace td::testing
