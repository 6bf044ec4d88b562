// The follow camera as the shipped airplanes prefab has it: a list of four targets and no
// `target`, in Level1 with airplane 0 chosen (the store's choice when nothing else was chosen).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Object.h"
#include "tests/support/Flying.h"
#include "tests/support/HeadlessGame.h"

namespace td::testing {
namespace {

// The shipped camera starts exactly where it would rest behind airplane 0 on the runway, so only
// a flight shows whether it follows: airplane 0 takes off and climbs, and the camera stays
// behind and above it, looking at it.
TEST(SmoothFollowPlane, TheShippedCameraFollowsAirplaneZeroIntoTheAir) {
    HeadlessGame g;
    GameSetup setup;
    setup.script = {{"profile", mission_profile()}, {"events", take_off(5)}};
    ASSERT_EQ(g.load_file(std::filesystem::path(TD_ASSETS_DIR) / "scenes/Level1.json", setup), "");
    Object* camera = g.find("/Airplanes/FollowCamera");
    Object* plane = g.find(kPlane);
    ASSERT_TRUE(camera && plane);
    const Vec3 start = plane->position();

    g.step(14 * 60);
    ASSERT_GT((plane->position() - start).length(), 50) << "the airplane flew";
    ASSERT_GT(plane->position().y, start.y + 5) << "and climbed";
    const Vec3 to_plane = plane->position() - camera->position();
    EXPECT_NEAR((Vec2{to_plane.x, to_plane.z}.length()), 10, 1.5f) << "10 behind it";
    EXPECT_NEAR(-to_plane.y, 5, 1.5f) << "5 above it";
    EXPECT_GT(dot(Vec3{to_plane.x, 0, to_plane.z}.normalized(), plane->forward()), 0.9f)
        << "behind it along its heading";
    EXPECT_GT(dot(camera->forward(), to_plane.normalized()), 0.999f) << "looking at it";
    g.game().registry.reset_class_values();
}

}  // namespace
}  // namespace td::testing
