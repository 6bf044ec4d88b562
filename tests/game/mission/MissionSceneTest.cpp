// The manager as a mission scene file describes it: every field, reference and control binding
// of the entry the mission scenes use resolves, and bad values are named at load time.
#include <gtest/gtest.h>

#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/register.h"
#include "platform/anim/register.h"
#include "platform/audio/register.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/register.h"
#include "tests/game/mission/TestCatalogue.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// The catalogue comes first: the manager's checks read its airplanes.
struct SceneWorld : testing::TestCatalogue, testing::TestWorld {
    SceneWorld() : TestWorld(TD_TEST_DATA_DIR "/mission") {
        register_mission(registry);
        register_ui(registry);
        register_anim(registry);
        register_audio(registry);
        registry.add<HeliController>("HeliController");
    }
};

TEST(MissionScene, TheManagerEntryLoadsWithEveryReferenceResolved) {
    SceneWorld s;
    BuiltScene built = build_scene_file(s.runtime, "scenes/MissionMinimal.json");
    // The airplanes here carry a flight model without its cockpit; only its own problems are
    // expected.
    for (auto& e : built.errors)
        if (e.find(": HeliController.") == std::string::npos) ADD_FAILURE() << e;
    Game_Manager* gm = nullptr;
    for (auto& r : built.roots)
        if (r->name == "Game_Manager") gm = r->get_component<Game_Manager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->current_Level, 5);
    EXPECT_TRUE(gm->isSegull_level);
    EXPECT_EQ(gm->Player_Collection.size(), 4u);
    EXPECT_EQ(gm->stars_on_Complete.size(), 3u);
    EXPECT_TRUE(gm->current_level_text && gm->life_Health && gm->cashEarned && gm->lifeCash);
    EXPECT_TRUE(gm->fuel_audio);
    EXPECT_FLOAT_EQ(gm->fuel_decrease_rate, 9);
}

TEST(MissionScene, BadListsAndRatesAreNamed) {
    SceneWorld s;
    const ClassInfo* info = s.registry.find("Game_Manager");
    ASSERT_NE(info, nullptr);
    Game_Manager gm;
    gm.Player_Collection.resize(2);
    gm.stars_on_Complete.resize(3);
    gm.fuel_decrease_rate = 0;
    std::vector<std::string> problems;
    for (auto& check : info->checks)
        if (std::string e = check(gm); !e.empty()) problems.push_back(e);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("fuel_decrease_rate: must be above 0 seconds"), std::string::npos);
    // 11 steps at the start: a tick sees index 10 at most.
    EXPECT_EQ(problems[1], "fuel: needs at least 11 entries (one per fuel step), has 0");
    EXPECT_EQ(problems[2],
              "Player_Collection: needs an airplane for each of the catalogue's 4, has 2");
}

// `touchdown --check` on a copy of a small mission whose manager lost one reference. The intact
// copy passes, so each refusal is that reference's alone.
class MissionCheck : public ::testing::TestWithParam<const char*> {};

TEST_P(MissionCheck, RefusesTheSceneWithoutIt) {
    TempDir dir;
    fs::copy(fs::path(TD_TEST_DATA_DIR) / "mission_check", dir.path, fs::copy_options::recursive);
    ASSERT_EQ(touchdown({"--check", "--assets", dir.path.string()}).exit_code, 0);

    const fs::path file = dir.path / "scenes/Mission.json";
    Json scene = Json::parse(slurp(file));
    Json& manager = scene["objects"][0]["components"][0];
    ASSERT_EQ(manager["class"], "Game_Manager");
    ASSERT_EQ(manager.erase(GetParam()), 1u);
    write_file(file, scene.dump(1));

    RunResult r = touchdown({"--check", "--assets", dir.path.string()});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string("scenes/Mission.json: /Game_Manager: Game_Manager.") + GetParam() +
                         ": required reference is not set\n");
}

INSTANTIATE_TEST_SUITE_P(Game_Manager, MissionCheck,
                         ::testing::Values("pauseDialogue", "completeDialogue", "failedDialogue",
                                           "joyStick", "loading"));

TEST(MissionCheck, OnlyTheSquareAndTheWrongLandingBannerMayBeLeftOut) {
    TempDir dir;
    fs::copy(fs::path(TD_TEST_DATA_DIR) / "mission_check", dir.path, fs::copy_options::recursive);
    const fs::path file = dir.path / "scenes/Mission.json";
    Json scene = Json::parse(slurp(file));
    Json& manager = scene["objects"][0]["components"][0];
    manager.erase("squareCheckPoint");
    manager.erase("Wrong_Landing");
    write_file(file, scene.dump(1));
    RunResult r = touchdown({"--check", "--assets", dir.path.string()});
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

}  // namespace
}  // namespace td
