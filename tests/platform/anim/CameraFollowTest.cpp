// The ready-made camera behaviours: trailing a target and turning toward one, each only while
// enabled.
#include <gtest/gtest.h>

#include "platform/anim/SmoothFollow.h"
#include "platform/anim/SmoothLookAt.h"
#include "platform/anim/register.h"
#include "platform/core/Object.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

struct CameraWorld : testing::TestWorld {
    Object* target = nullptr;
    Object* camera = nullptr;

    CameraWorld() {
        register_anim(registry);
        target = &make("Target");
        target->set_position({100, 20, 50});
        target->set_euler({0, 90, 0});  // heading along +x
        camera = &make("Camera");
        camera->set_position({0, 0, 0});
    }
};

TEST(SmoothFollow, SettlesBehindAndAboveARestingTargetAndStopsWhenDisabled) {
    CameraWorld w;
    auto& follow = w.camera->add_component<SmoothFollow>();
    follow.target = w.target;
    follow.distance = 10;
    follow.height = 5;
    w.step_seconds(6);
    // Behind is against the heading: 10 units toward -x, 5 above.
    testing::expect_near(w.camera->position(), {90, 25, 50}, 0.05f);
    testing::expect_near(w.camera->forward(), Vec3{10, -5, 0}.normalized(), 0.01f);

    follow.set_enabled(false);
    w.target->set_position({0, 0, 0});
    w.step(30);
    testing::expect_near(w.camera->position(), {90, 25, 50}, 0.05f);
}

TEST(SmoothLookAt, TurnsTowardTheTargetWithoutMovingAndStopsWhenDisabled) {
    CameraWorld w;
    auto& look = w.camera->add_component<SmoothLookAt>();
    look.target = w.target;
    const Vec3 toward = Vec3{100, 20, 50}.normalized();
    w.step(1);
    // Eased: one frame turns only part of the way.
    EXPECT_LT(dot(w.camera->forward(), toward), 0.99f);
    w.step_seconds(3);
    testing::expect_near(w.camera->forward(), toward, 0.01f);
    testing::expect_near(w.camera->position(), {0, 0, 0});

    look.set_enabled(false);
    w.target->set_position({0, 0, -100});
    w.step(30);
    testing::expect_near(w.camera->forward(), toward, 0.01f);
}

}  // namespace
}  // namespace td
