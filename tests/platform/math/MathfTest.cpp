/*
 * Checks the scalar helpers for angles, stepping, rounding and comparing with hand-worked values,
 * then runs smooth_damp over many frames. Most cases sit at borders: the seam at 360, exact
 * halves, equal ends, zero lengths and time steps. The smooth_damp tests carry position and
 * velocity from one call to the next, as the function updates the velocity passed to it.
 */
#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>

namespace td {
namespace {

// The difference is first reduced to the short way round, then scaled: 350 to 10 is +20, so
// halfway is 360, and -170 to 170 is -20, so a quarter of the way is -175.
TEST(Mathf, LerpAngleGoesTheShortWayAcross360) {
    EXPECT_NEAR(lerp_angle(350, 10, 0.5f), 360.0f, 1e-4f);  // not wrapped afterwards
    EXPECT_NEAR(lerp_angle(10, 350, 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(lerp_angle(350, 10, 2.0f), 370.0f, 1e-4f);  // t clamped
    EXPECT_NEAR(lerp_angle(-170, 170, 0.25f), -175.0f, 1e-4f);
    EXPECT_FLOAT_EQ(lerp(0, 10, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(lerp(0, 10, -1.0f), 0.0f);
}

// Results lie above -180 and up to 180, so a half turn is +180 whichever way it is given, and 181
// becomes -179.
TEST(Mathf, DeltaAngleAndWrapping) {
    struct Case {
        float a, b, delta;
    } cases[] = {{0, 180, 180}, {0, -180, 180}, {10, 350, -20}, {350, 10, 20},
                 {0, 540, 180}, {0, 181, -179}, {720, 0, 0},    {-30, 30, 60}};
    for (const Case& c : cases) {
        EXPECT_NEAR(delta_angle(c.a, c.b), c.delta, 1e-4f) << c.a << " -> " << c.b;
    }
    EXPECT_FLOAT_EQ(wrap_360(-10), 350.0f);
    EXPECT_FLOAT_EQ(wrap_360(720), 0.0f);
    EXPECT_FLOAT_EQ(repeat(-0.5f, 2), 1.5f);
    // A hair below zero must not come back as 360.
    const float tiny = wrap_360(-1e-7f);
    // -1e-7 + 360 rounds to exactly 360 as a float, which is outside the range.
    EXPECT_GE(tiny, 0.0f);
    EXPECT_LT(tiny, 360.0f);
    EXPECT_FLOAT_EQ(repeat(5, 0), 0.0f);
}

TEST(Mathf, MoveTowards) {
    EXPECT_FLOAT_EQ(move_towards(0, 10, 3), 3.0f);
    EXPECT_FLOAT_EQ(move_towards(0, -10, 3), -3.0f);
    EXPECT_FLOAT_EQ(move_towards(9, 10, 3), 10.0f);
    EXPECT_FLOAT_EQ(move_towards_angle(350, 10, 5), 355.0f);
    // The step of 30 is more than the 20 left, so the result is the target as given, 10 and not
    // 370.
    EXPECT_FLOAT_EQ(move_towards_angle(350, 10, 30), 10.0f);
    EXPECT_FLOAT_EQ(move_towards_angle(10, 350, 5), 5.0f);
}

// Exact halves go to the even neighbour, values too large for int stop at its limits, and NaN
// gives 0. 0.49999997 rules out adding a half and taking the floor: that sum rounds to 1 as a
// float.
TEST(Mathf, RoundHalfEven) {
    struct Case {
        float in;
        int out;
    } cases[] = {{2.5f, 2},     {3.5f, 4},        {-2.5f, -2},       {-3.5f, -4},
                 {0.5f, 0},     {1.5f, 2},        {-0.5f, 0},        {2.4f, 2},
                 {2.6f, 3},     {-2.6f, -3},      {0.49999997f, 0},  {186.5f, 186},
                 {187.5f, 188}, {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(round_half_even(c.in), c.out) << c.in;
}

TEST(Mathf, ClampSignApprox) {
    EXPECT_FLOAT_EQ(clamp(1.5f, 0, 1), 1.0f);  // int bounds take the value's type
    EXPECT_EQ(clamp(-3, 0, 10), 0);
    EXPECT_FLOAT_EQ(inverse_lerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(inverse_lerp(10, 10, 15), 0.0f);
    EXPECT_EQ(sign(0.0f), 1.0f);
    EXPECT_EQ(sign(-0.1f), -1.0f);
    EXPECT_TRUE(approx_equal(1e6f, 1e6f + 1));  // relative
    EXPECT_TRUE(approx_equal(0, 1e-6f));        // absolute
    EXPECT_FALSE(approx_equal(0, 1e-4f));
    EXPECT_FALSE(approx_equal(1e6f, 1.001e6f));
}

TEST(SmoothDamp, ConvergesWithoutOvershoot) {
    struct Case {
        float smooth_time, dt;
    } cases[] = {{0.3f, 1 / 60.0f}, {0.3f, 0.25f}, {0.05f, 1.0f}, {1.0f, 1 / 30.0f}};
    for (const Case& c : cases) {
        float pos = 0, vel = 0, prev = 0;
        // Runs well past the smoothing time so that each case can settle. Some steps are longer
        // than the smoothing time itself, where a plain spring step could overshoot.
        for (float t = 0; t < 10 * c.smooth_time + 2; t += c.dt) {
            pos = smooth_damp(pos, 10, vel, c.smooth_time, c.dt);
            ASSERT_LE(pos, 10.0f) << c.smooth_time << " " << c.dt;
            ASSERT_GE(pos, prev);
            prev = pos;
        }
        EXPECT_NEAR(pos, 10.0f, 1e-2f) << c.smooth_time << " " << c.dt;
    }
    // Coming from above, too.
    float pos = 5, vel = 0;
    for (int i = 0; i < 600; ++i) {
        pos = smooth_damp(pos, -5, vel, 0.2f, 1 / 60.0f);
        ASSERT_GE(pos, -5.0f);
    }
    EXPECT_NEAR(pos, -5.0f, 1e-3f);
}

TEST(SmoothDamp, MaxSpeedAndZeroDt) {
    float pos = 0, vel = 0;
    for (int i = 0; i < 60; ++i) {
        const float before = pos;
        pos = smooth_damp(pos, 100, vel, 0.1f, 1 / 60.0f, 5.0f);
        // At 5 units a second a frame of 1/60 may move about 0.083; the extra 1% allows for
        // rounding.
        EXPECT_LE(pos - before, 5.0f / 60.0f * 1.01f);
    }
    EXPECT_EQ(smooth_damp(3, 10, vel, 0.1f, 0.0f), 3.0f);
}

TEST(SmoothDamp, Vec3ApproachesAlongTheLine) {
    const Vec3 target{10, -4, 2};
    Vec3 pos{}, vel{};
    for (int i = 0; i < 300; ++i) {
        pos = smooth_damp(pos, target, vel, 0.3f, 1 / 60.0f);
        // The start is the origin, so the dot product is -120 there, rises to 0 level with the
        // target, and is positive only beyond it.
        ASSERT_LE(dot(pos - target, target), 1e-4f);  // never past the target
    }
    EXPECT_LT(distance(pos, target), 1e-2f);
    // One long frame lands close to the target, not past it.
    vel = Vec3{};
    pos = smooth_damp(Vec3{}, target, vel, 0.05f, 5.0f);
    EXPECT_LT(distance(pos, target), 1e-2f);
    EXPECT_LE(dot(pos - target, target), 0.0f);
}

}  // namespace
}  // namespace td
