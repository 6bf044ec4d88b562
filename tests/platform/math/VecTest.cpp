/*
 * Checks vector helpers, hex colour parsing and rectangle bounds through small fixed examples.
 * Each test builds its own values and shares no state with the others.
 */
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"

#include <gtest/gtest.h>

namespace td {
namespace {

TEST(Vec3, LeftHandedCrossAndHelpers) {
    EXPECT_EQ(cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(Vec3{}.normalized(), Vec3{});
    EXPECT_FLOAT_EQ((Vec3{3, 0, 4}).normalized().length(), 1.0f);
    // The factor is clamped to 1, so 2.0 stops at the end point and not at 20.
    EXPECT_EQ(lerp(Vec3{}, Vec3{10, 0, 0}, 2.0f), (Vec3{10, 0, 0}));
    EXPECT_EQ(move_towards(Vec3{}, Vec3{0, 0, 10}, 3), (Vec3{0, 0, 3}));
    // A step of 3 over a distance of 1 lands on the target without overshooting.
    EXPECT_EQ(move_towards(Vec3{}, Vec3{0, 0, 1}, 3), (Vec3{0, 0, 1}));
    EXPECT_FLOAT_EQ(angle(Vec3::forward(), Vec3::right()), 90.0f);
    Vec3 v{1, 2, 3};
    v[1] = 5;
    EXPECT_EQ(v[1], 5.0f);
}

TEST(Color, FromHex) {
    EXPECT_EQ(Color::from_hex("#ff0000"), Color::red());
    EXPECT_EQ(Color::from_hex("#00FF0080"), (Color{0, 1, 0, 128 / 255.0f}));
    // In turn: no hash, five digits, seven digits, letters outside hex, nothing, and a lone hash.
    for (const char* bad : {"ff0000", "#ff000", "#ff00000", "#gg0000", "", "#"}) {
        EXPECT_FALSE(Color::from_hex(bad).has_value()) << bad;
    }
    EXPECT_EQ(lerp(Color::black(), Color::white(), 3.0f), Color::white());
}

TEST(Rect, ContainsIsHalfOpen) {
    const Rect r{10, 20, 5, 5};
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_TRUE(r.contains({14.9f, 24.9f}));
    EXPECT_FALSE(r.contains({15, 22}));
    EXPECT_FALSE(r.contains({12, 25}));
    EXPECT_FALSE(r.contains({9.9f, 22}));
    EXPECT_EQ(r.center(), (Vec2{12.5f, 22.5f}));
    EXPECT_EQ(r.max(), (Vec2{15, 25}));
}

}  // namespace
}  // namespace td
