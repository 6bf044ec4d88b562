/*
 * Fixes the rotation conventions: which way each Euler angle turns, that roll is applied first,
 * then pitch, then heading, and that a product applies its right side first. Most checks rotate
 * known vectors or compare the angle between two rotations, since different components or Euler
 * angles can describe the same turn. The rest cover building rotations from directions,
 * interpolation, and inputs with no clear answer, such as zero vectors and opposite directions.
 */
#include "platform/math/Quat.h"

#include <gtest/gtest.h>

#include "platform/math/Mathf.h"
#include "tests/support/ExpectNear.h"

namespace td {
namespace {

using testing::expect_near;

// Same rotation (q and -q count as equal).
void expect_same_rotation(Quat a, Quat b, float degrees = 0.01f) {
    // Components cannot be compared directly, as q and -q have opposite signs; the angle between
    // them is near 0. The limit is in degrees.
    EXPECT_LT(angle_between(a, b), degrees)
        << a.x << " " << a.y << " " << a.z << " " << a.w << " vs " << b.x << " " << b.y << " "
        << b.z << " " << b.w;
}

TEST(EulerConvention, AxesTurnTheWayTheGameExpects) {
    const float s = std::sin(10 * kDeg2Rad), c = std::cos(10 * kDeg2Rad);
    // Positive pitch puts the nose down, positive heading turns it right.
    expect_near(Quat::from_euler(10, 0, 0) * Vec3::forward(), {0, -s, c});
    expect_near(Quat::from_euler(0, 10, 0) * Vec3::forward(), {s, 0, c});
    // Positive roll turns right (x) towards up (y): the standard Rz.
    expect_near(Quat::from_euler(0, 0, 10) * Vec3::right(), {c, s, 0});
    // Roll first, then pitch: right -> up -> forward. The other order would leave it at up.
    expect_near(Quat::from_euler(90, 0, 90) * Vec3::right(), Vec3::forward());
}

// Builds each rotation in three ways: from the angles, as a product of three single turns, and by
// turning the probe points one axis at a time. The last does not depend on the quaternion product,
// so a mistake in the order cannot hide in both.
TEST(EulerConvention, IsHeadingTimesPitchTimesRoll) {
    const Vec3 angles[] = {{10, 20, 30}, {-45, 135, 200}, {80, -170, 5}, {33, 0, -60}};
    const Vec3 probes[] = {Vec3::right(), Vec3::up(), Vec3::forward(), Vec3{1, -2, 3}};
    for (Vec3 e : angles) {
        const Quat composed = Quat::angle_axis(e.y, Vec3::up()) *
                              Quat::angle_axis(e.x, Vec3::right()) *
                              Quat::angle_axis(e.z, Vec3::forward());
        const Quat q = Quat::from_euler(e);
        expect_same_rotation(q, composed);
        for (Vec3 p : probes) {
            const Vec3 stepwise =
                Quat::angle_axis(e.y, Vec3::up()) * (Quat::angle_axis(e.x, Vec3::right()) *
                                                     (Quat::angle_axis(e.z, Vec3::forward()) * p));
            expect_near(q * p, stepwise);
        }
    }
}

TEST(EulerConvention, RoundTripsIntoZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    // Pitch stays between -90 and 90 here, since beyond that euler() may return another triple for
    // the same rotation. Whole turns drop out: {-80, 370, 725} comes back as {280, 10, 5}.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}},       {{0, -10, 0}, {0, 350, 0}},
        {{0, 0, -10}, {0, 0, 350}},       {{-10, -10, -10}, {350, 350, 350}},
        {{45, 180, 270}, {45, 180, 270}}, {{89, 359, 1}, {89, 359, 1}},
        {{-80, 370, 725}, {280, 10, 5}},  {{30, 0.001f, 359.999f}, {30, 0.001f, 359.999f}},
    };
    for (const Case& c : cases) {
        const Vec3 got = Quat::from_euler(c.in).euler();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(got[i], 0.0f);
            EXPECT_LT(got[i], 360.0f);
            // Compared through delta_angle so that 359.999 and 0 count as close, not as almost a
            // full turn apart.
            EXPECT_NEAR(delta_angle(got[i], c.out[i]), 0.0f, 2e-3f)
                << "axis " << i << " of " << c.in.x << "," << c.in.y << "," << c.in.z;
        }
    }
}

// At a pitch of 90 or -90 heading and roll turn about the same axis, so many triples describe one
// rotation and the original angles cannot be recovered. The test therefore rebuilds a rotation
// from the returned angles and compares that, with a wider limit.
TEST(EulerConvention, GimbalLockStillGivesTheSameRotation) {
    for (Vec3 e : {Vec3{90, 30, 40}, Vec3{-90, 30, 40}, Vec3{90, 0, 0}, Vec3{270, 200, 10}}) {
        const Quat q = Quat::from_euler(e);
        const Vec3 back = q.euler();
        expect_same_rotation(Quat::from_euler(back), q, 0.1f);
        EXPECT_LT(back.y, 360.0f);
    }
}

TEST(Quat, FromToTakesOneDirectionOntoTheOther) {
    // Opposite directions have a zero cross product and so no single axis; any perpendicular one
    // will do, and only the resulting direction is checked. The inputs need not have unit length.
    const std::pair<Vec3, Vec3> cases[] = {
        {Vec3::forward(), Vec3::right()}, {Vec3{1, 2, 3}, Vec3{-3, 0.5f, 2}},
        {Vec3::up(), Vec3::up() * 5},     {Vec3::forward(), Vec3::back()},
        {Vec3::right(), Vec3::left()},    {Vec3{1, 1, 0}, Vec3{-1, -1, 0}},
    };
    for (auto [from, to] : cases) {
        expect_near(Quat::from_to(from, to) * from.normalized(), to.normalized());
    }
    // A zero vector has no direction to turn from, so nothing is turned.
    EXPECT_EQ(Quat::from_to(Vec3{}, Vec3::up()), Quat::identity());
}

TEST(Quat, LookRotationPointsForwardAndKeepsUpClose) {
    const Vec3 dirs[] = {Vec3::forward(), Vec3::right(),     Vec3::back(),
                         Vec3{1, 1, 1},   Vec3{0, -1, 0.2f}, Vec3{-3, 0.5f, -1}};
    for (Vec3 d : dirs) {
        const Quat q = Quat::look_rotation(d);
        expect_near(q * Vec3::forward(), d.normalized());
        const Vec3 up = q * Vec3::up();
        EXPECT_GT(up.y, 0.0f);                                      // not upside down
        // The right axis stays level when its dot product with world up is zero.
        EXPECT_NEAR(dot(q * Vec3::right(), Vec3::up()), 0, 1e-5f);  // no roll
    }
    expect_same_rotation(Quat::look_rotation(Vec3::right()), Quat::from_euler(0, 90, 0));
    // Looking straight up or down has no horizon to keep; forward must still be right.
    expect_near(Quat::look_rotation(Vec3::up()) * Vec3::forward(), Vec3::up());
    expect_near(Quat::look_rotation(Vec3::down() * 2) * Vec3::forward(), Vec3::down());
    EXPECT_EQ(Quat::look_rotation(Vec3{}), Quat::identity());
    // A custom up: lying on the right side.
    expect_near(Quat::look_rotation(Vec3::forward(), Vec3::right()) * Vec3::up(), Vec3::right());
}

TEST(Quat, SlerpAngleBetweenAndRotateTowards) {
    const Quat a = Quat::angle_axis(10, Vec3::up());
    const Quat b = Quat::angle_axis(100, Vec3::up());
    EXPECT_NEAR(angle_between(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(angle_between(a, a), 0.0f, 1e-6f);
    // Halfway between headings of 10 and 100 degrees is 55.
    expect_same_rotation(slerp(a, b, 0.5f), Quat::angle_axis(55, Vec3::up()));
    // -b is the same rotation; slerp must still take the short way.
    const Quat neg_b{-b.x, -b.y, -b.z, -b.w};
    expect_same_rotation(slerp(a, neg_b, 0.5f), Quat::angle_axis(55, Vec3::up()));
    expect_same_rotation(slerp(a, b, 7.0f), b);  // t clamped

    expect_same_rotation(rotate_towards(a, b, 20), Quat::angle_axis(30, Vec3::up()));
    // The step of 200 is more than the 90 degrees between them, so the result is b exactly, not a
    // value close to it.
    EXPECT_EQ(rotate_towards(a, b, 200), b);
    // A negative step does not turn away from the target; the start comes back.
    expect_same_rotation(rotate_towards(a, b, -5), a);
}

TEST(Quat, InverseUndoesAndProductAppliesRightFirst) {
    const Quat q = Quat::from_euler(20, 50, -30);
    const Vec3 p{1, 2, 3};
    expect_near(q.inverse() * (q * p), p);
    const Quat pitch = Quat::from_euler(90, 0, 0), yaw = Quat::from_euler(0, 90, 0);
    // yaw * pitch: pitch first (forward -> down), then yaw leaves down alone.
    expect_near((yaw * pitch) * Vec3::forward(), Vec3::down());
    // The other order gives another result: yaw takes forward to right, and pitch turns about that
    // same axis and leaves it there.
    expect_near((pitch * yaw) * Vec3::forward(), Vec3::right());
}

}  // namespace
}  // namespace td
