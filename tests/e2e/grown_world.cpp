// A tenth mission and a fifth airplane are one entry each in the generator's tables: the world
// grown that way (tests/world/grow_world.py, as a maintainer would add them) passes --check, the
// store sells the fifth airplane, and the campaign plays through the tenth mission, with no
// change to the game's code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// The shipped assets with the world grown to `missions` and `airplanes`, in a folder of its own.
class GrownAssets {
public:
    GrownAssets(int missions, int airplanes) {
        const fs::path root = fs::path(TD_TEST_DATA_DIR).parent_path().parent_path();
        fs::copy(root / "assets", path(), fs::copy_options::recursive);
        const std::string grow = "python3 '" + (root / "tests/world/grow_world.py").string() +
                                 "' " + std::to_string(missions) + " " + std::to_string(airplanes) +
                                 " --out '" + path().string() + "' > /dev/null";
        ok_ = run_tool(grow) == 0;
    }
    bool ok() const { return ok_; }
    fs::path path() const { return dir_.path / "assets"; }

private:
    TempDir dir_{"td-grown"};
    bool ok_ = false;
};

TEST(GrownWorld, ATenthMissionAndAFifthAirplaneNeedOnlyTheirTableEntries) {
    GrownAssets assets(10, 5);
    ASSERT_TRUE(assets.ok()) << "grow_world.py failed";
    const std::string dir = assets.path().string();

    RunResult check = touchdown({"--check", "--assets", dir});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

    // The store sells the fifth airplane at the price its entry gives and keeps it chosen.
    const Json buy = {{"scene", "Menu"},
                      {"clock", "2026-12-23T10:00:00"},
                      {"profile", {{"p_Cash", 500000}, {"health_Index", 500000}}},
                      {"events",
                       {{{"at", 2.0}, {"tap", "/Canvas/MainMenu/Buttons/Play"}},
                        {{"at", 4.0}, {"tap", "/Canvas/Store/PlaneButtons/Plane4"}},
                        {{"at", 5.0}, {"tap", "/Canvas/Store/Footer/PriceContainer/Buy"}}}},
                      {"until", {{"seconds", 9}}}};
    RunResult r = run_script(buy, {"--assets", dir});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json s = r.summary();
    EXPECT_EQ(s["profile"]["p_Cash"], 500000 - 100000);
    EXPECT_EQ(s["profile"]["plane_4"], 1);
    EXPECT_EQ(s["flags"]["Store_Manager"]["plane_number"], 4);

    // The bot finds the tenth mission on the level panel's fourth page, starts it and lands.
    r = touchdown({"--headless", "--autopilot", "--assets", dir});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json bot = r.summary()["autopilot"];
    EXPECT_EQ(bot["missions_completed"], 10) << bot.dump();
    ASSERT_EQ(bot["missions"].size(), 10u) << bot.dump();
    EXPECT_EQ(bot["missions"][9]["scene"], "Level10");
    EXPECT_EQ(bot["missions"][9]["result"], "complete");
}

}  // namespace
}  // namespace td
