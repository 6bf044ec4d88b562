// The follow camera behind the chosen airplane, in a small scene.
#include <gtest/gtest.h>

#include <cmath>

#include "game/cameras/SmoothFollowPlane.h"
#include "game/register.h"
#include "game/state/Choices.h"
#include "platform/core/Object.h"
#include "platform/math/Quat.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

// The airplane chosen in the store for the length of a test.
struct ChosenAirplane {
    explicit ChosenAirplane(int n) { Choices::plane_number = n; }
    ~ChosenAirplane() { Choices::plane_number = 0; }
};

struct FollowWorld {
    ChosenAirplane chosen;
    TestWorld w;
    Object* target[4] = {};
    Object* cam = nullptr;
    SmoothFollowPlane* follow = nullptr;

    explicit FollowWorld(int plane_number) : chosen(plane_number) {
        register_game(w.registry);
        for (int i = 0; i < 4; ++i) {
            target[i] = &w.make("Plane" + std::to_string(i));
            target[i]->set_position({float(10 * i), 3, 20});
            target[i]->set_euler({0, 30, 0});
        }
        cam = &w.make("FollowCamera");
        cam->set_position({-40, 30, -40});
        follow = &cam->add_component<SmoothFollowPlane>();
        for (Object* t : target)
            follow->all_target.emplace_back(t);
    }
};

// Where the camera settles behind `t`: `distance` back along its heading, `height` above it.
Vec3 behind(const Object& t, float heading, float distance = 10, float height = 5) {
    const Vec3 back = t.position() - Quat::from_euler({0, heading, 0}) * Vec3::forward() * distance;
    return {back.x, t.position().y + height, back.z};
}

TEST(SmoothFollowPlane, SettlesBehindAndAboveTheChosenAirplaneLookingAtIt) {
    for (int n : {0, 2, 3}) {
        SCOPED_TRACE(n);
        FollowWorld f(n);
        f.w.step_seconds(10);
        const Object& t = *f.target[n];
        expect_near(f.cam->position(), behind(t, 30), 1e-2f);
        expect_near(f.cam->forward(), (t.position() - f.cam->position()).normalized(), 1e-3f);
    }
}

// At rest behind an airplane that stands still, it still answers the camera moved by other
// code and a changed setting.
TEST(SmoothFollowPlane, AtRestItStillAnswersTheCameraMovedAndASettingChanged) {
    FollowWorld f(1);
    f.w.step_seconds(30);
    const Vec3 settled = f.cam->position();
    f.cam->set_position({0, 100, 0});
    f.w.step();
    EXPECT_LT(f.cam->position().y, 100) << "on its way back";
    f.w.step_seconds(30);
    expect_near(f.cam->position(), settled, 1e-2f);

    f.follow->height = 9;
    f.w.step();
    EXPECT_GT(f.cam->position().y, settled.y);
}

TEST(SmoothFollowPlane, AnIndexTheListDoesNotHoldLeavesTheCameraWhereItIs) {
    // The list holds 0 to 3: 4 is the first index past its end and -1 lies before its start.
    for (int n : {4, 7, -1}) {
        FollowWorld f(n);
        f.w.step_seconds(1);
        EXPECT_EQ(f.cam->position(), (Vec3{-40, 30, -40})) << n;
        EXPECT_FALSE(f.follow->target) << n;
    }
}

TEST(SmoothFollowPlane, DisabledItNoLongerMoves) {
    FollowWorld f(0);
    f.w.step_seconds(2);
    f.follow->set_enabled(false);
    const Vec3 at = f.cam->position();
    // Moved far away, so a camera still following would visibly leave its place.
    f.target[0]->set_position({100, 50, 100});
    f.w.step_seconds(2);
    EXPECT_EQ(f.cam->position(), at);
}

}  // namespace
}  // namespace td::testing
