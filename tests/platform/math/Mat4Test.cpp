#include "platform/math/Mat4.h"

#include <gtest/gtest.h>

#include "tests/support/ExpectNear.h"

namespace td {
namespace {

using testing::expect_near;

void expect_identity(const Mat4& m, float eps = 1e-5f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], Mat4{}.m[i], eps) << "element " << i;
}

TEST(Mat4, ColumnMajorLayout) {
    const Mat4 t = Mat4::translation({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);  // column 3, row 0: what glUniformMatrix4fv expects
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.at(2, 3), 3.0f);
    EXPECT_EQ(t.transposed().at(3, 2), 3.0f);
}

TEST(Mat4, TrsTransformsPointsScaleRotateMove) {
    const Vec3 t{1, 2, 3}, s{2, 3, 0.5f};
    const Quat r = Quat::from_euler(30, -60, 15);
    const Mat4 m = Mat4::trs(t, r, s);
    for (Vec3 p : {Vec3{}, Vec3{1, 0, 0}, Vec3{-2, 5, 1}}) {
        expect_near(m.transform_point(p), r * scale(s, p) + t);
        expect_near(m.transform_direction(p), r * scale(s, p));
    }
    // A quarter heading turn: right goes to back.
    const Mat4 yaw = Mat4::trs({1, 2, 3}, Quat::angle_axis(90, Vec3::up()), Vec3::one() * 2);
    expect_near(yaw.transform_point(Vec3::right()), {1, 2, 1});
    expect_near(
        (Mat4::translation(t) * Mat4::rotation(r) * Mat4::scaling(s)).transform_point({4, 5, 6}),
        m.transform_point({4, 5, 6}));
}

TEST(Mat4, InverseOfGeneralMatrices) {
    const Mat4 trs = Mat4::trs({5, -3, 2}, Quat::from_euler(10, 200, -45), {0.5f, 2, 3});
    expect_identity(trs * trs.inverse());
    const Mat4 proj = Mat4::perspective(60, 1.5f, 0.1f, 100);
    expect_identity(proj.inverse() * proj, 1e-4f);
    const Vec3 p{3, -1, 7};
    expect_near(trs.inverse().transform_point(trs.transform_point(p)), p);

    Mat4 singular = Mat4::scaling({1, 0, 1});
    EXPECT_FALSE(singular.try_inverse().has_value());
    EXPECT_EQ(singular.inverse(), Mat4::identity());
    // A zero on the diagonal is fine when rows can be swapped.
    Mat4 swap{};
    swap.at(0, 0) = 0;
    swap.at(0, 1) = 1;
    swap.at(1, 0) = 1;
    swap.at(1, 1) = 0;
    expect_identity(swap * swap.inverse());
}

TEST(Mat4, PerspectiveLooksAlongPlusZ) {
    const float near = 0.5f, far = 50, aspect = 2;
    const Mat4 p = Mat4::perspective(90, aspect, near, far);
    expect_near(p.transform_point({0, 0, near}), {0, 0, -1});
    expect_near(p.transform_point({0, 0, far}), {0, 0, 1});
    // fov 90: the top edge is at y = z, the right edge at x = z * aspect.
    expect_near(p.transform_point({0, 10, 10}), {0, 1, p.transform_point({0, 0, 10}).z});
    EXPECT_NEAR(p.transform_point({20, 0, 10}).x, 1.0f, 1e-5f);
    // Behind the camera w is negative, so clipping discards it.
    EXPECT_LT((p * Vec4{0, 0, -1, 1}).w, 0.0f);
}

TEST(Mat4, LookAtPutsTheTargetAhead) {
    const Mat4 v = Mat4::look_at({10, 0, 0}, {0, 0, 0}, Vec3::up());
    expect_near(v.transform_point({0, 0, 0}), {0, 0, 10});
    expect_near(v.transform_direction(Vec3::up()), Vec3::up());
    // Facing -x, the camera's right is world +z.
    expect_near(v.transform_point({10, 0, 1}), {1, 0, 0});
    // Straight down: still a valid view with the target ahead.
    const Mat4 down = Mat4::look_at({0, 20, 0}, {0, 0, 0}, Vec3::up());
    expect_near(down.transform_point({0, 0, 0}), {0, 0, 20});
}

TEST(Mat4, OrthographicMapsTheBoxToNdc) {
    const Mat4 o = Mat4::orthographic(-4, 4, -2, 2, 1, 11);
    expect_near(o.transform_point({-4, -2, 1}), {-1, -1, -1});
    expect_near(o.transform_point({4, 2, 11}), {1, 1, 1});
}

}  // namespace
}  // namespace td
