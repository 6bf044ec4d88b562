// The mission's cameras follow the airplane the player chose, not the first one: Level4 with
// airplane 2 chosen, through its seagull intro (which switches the gameplay camera off) and
// into play.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/cameras/SmoothFollowPlane.h"
#include "game/mission/Game_Manager.h"
#include "game/state/Choices.h"
#include "game/store/Store_Manager.h"
#include "platform/render/SceneComponents.h"
#include "tests/support/HeadlessGame.h"

namespace td::testing {
namespace {

TEST(ChosenAirplane, Level4sIntroSwitchesTheCameraThatFollowsAirplaneTwo) {
    HeadlessGame g;
    Choices::plane_number = 2;  // as the store leaves it
    ASSERT_EQ(g.load_file(std::filesystem::path(TD_ASSETS_DIR) / "scenes/Level4.json"), "");
    Object* follow = g.find("/Airplanes/FollowCamera");
    Object* chosen = g.find("/Airplanes/Plane2");
    ASSERT_TRUE(follow && chosen);
    auto* camera = follow->get_component<Camera>();
    auto* rig = follow->get_component<SmoothFollowPlane>();
    ASSERT_TRUE(camera && rig);

    g.step(60);
    EXPECT_EQ(rig->target.get(), chosen);
    EXPECT_TRUE(chosen->shown());
    EXPECT_FALSE(g.find("/Airplanes/Plane0")->shown());
    ASSERT_TRUE(Game_Manager::instance);
    EXPECT_EQ(Game_Manager::instance->main_Camera.get(), follow);

    g.step(3 * 60);  // the intro's switch, two seconds after the start
    EXPECT_FALSE(camera->is_enabled()) << "the intro switches the chosen airplane's camera off";

    g.step(27 * 60);  // the bird strike, and play
    EXPECT_TRUE(camera->is_enabled());
    EXPECT_LT((follow->position() - chosen->position()).length(), 30.0f)
        << "the gameplay camera is behind airplane 2";
    g.game().registry.reset_class_values();
    Choices::plane_number = 0;
}

}  // namespace
}  // namespace td::testing
