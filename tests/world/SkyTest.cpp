// Each generated mission has one sky: every camera in it, the intro's and the airplanes' alike,
// draws the same gradient and clear colour, so a cut from one camera to another keeps the sky.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game.h"
#include "game/state/Catalogue.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scenes.h"

namespace td {
namespace {

void cameras(const Object& o, std::vector<std::pair<std::string, const Camera*>>& out) {
    for (auto* c : o.get_components<Camera>())
        out.push_back({o.path(), c});
    for (auto& ch : o.children())
        cameras(*ch, out);
}

bool same(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(MissionSky, EveryCameraOfAMissionDrawsTheSameSky) {
    Game game;
    GameConfig config;
    config.assets_dir = TD_ASSETS_DIR;
    config.echo_log = false;
    ASSERT_EQ(game.init(config), "");
    ASSERT_GT(Catalogue::get().mission_count(), 0);
    for (const MissionEntry& m : Catalogue::get().missions) {
        const std::string& scene = m.scene;
        SCOPED_TRACE(scene);
        BuiltScene built = build_scene_file(*game.runtime, "scenes/" + scene + ".json");
        ASSERT_TRUE(built.errors.empty()) << built.errors.front();
        std::vector<std::pair<std::string, const Camera*>> cams;
        for (auto& r : built.roots)
            cameras(*r, cams);
        ASSERT_GE(cams.size(), 2u);
        const Camera& first = *cams.front().second;
        for (auto& [path, c] : cams) {
            EXPECT_TRUE(same(c->skyTop, first.skyTop) && same(c->skyBottom, first.skyBottom) &&
                        same(c->clearColor, first.clearColor) &&
                        c->useSkyGradient == first.useSkyGradient)
                << path << " draws another sky than " << cams.front().first;
        }
    }
}

}  // namespace
}  // namespace td
