// The props as the generated menu wires them: the camera sweeps around the turntable by itself,
// and a finger on the airplane spins the turntable.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "tests/support/HeadlessGame.h"

namespace td::testing {
namespace {

TEST(ShippedMenu, TheCameraSweepsAndAFingerOnTheAirplaneSpinsTheTurntable) {
    HeadlessGame g;
    ASSERT_EQ(g.load_file(std::filesystem::path(TD_ASSETS_DIR) / "scenes/Menu.json"), "");
    Object* camera = g.find("/Stage/MenuCamera");
    Object* table = g.find("/Stage/Turntable");
    ASSERT_TRUE(camera && table);
    g.step();
    const float x0 = camera->position().x;
    g.step(60);
    EXPECT_LT(camera->position().x, x0 - 1);
    const Vec3 to_table = (table->position() - camera->position()).normalized();
    EXPECT_GT(dot(camera->forward(), to_table), 0.95f);

    // The selected airplane sits just above the middle of the screen.
    const float yaw0 = table->euler().y;
    Input* input = g.runtime().module<Input>();
    Vec2 at{640, 430};
    input->press_finger(0, at);
    g.step();
    for (int i = 0; i < 20; ++i) {
        at.x += 6;
        input->move_finger(0, at);
        g.step();
    }
    input->release_finger(0);
    g.step();
    EXPECT_GT(delta_angle(yaw0, table->euler().y), 5);
}

}  // namespace
}  // namespace td::testing
