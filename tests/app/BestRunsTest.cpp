// The kept best runs of a profile: which run is better, how a kept run is written and read
// back, and what happens to a file that is not one.
#include <gtest/gtest.h>

#include "app/BestRuns.h"
#include "platform/log/Log.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Json kept_run(const std::string& scene, double seconds, int stars) {
    return {{"scene", scene},
            {"seed", 1},
            {"events", Json::array()},
            {"until", {{"seconds", seconds}}},
            {"best", {{"seconds", seconds}, {"stars", stars}, {"markers", {10.5}}}}};
}

TEST(BestRuns, MoreStarsWinThenTheShorterTime) {
    struct Case {
        BestTime candidate;
        std::optional<BestTime> kept;
        bool better;
    };
    const Case cases[] = {
        {{200, 1}, std::nullopt, true},  // the first completion is always kept
        {{200, 3}, BestTime{120, 2}, true},
        {{100, 2}, BestTime{200, 3}, false},  // faster, but a star short
        {{170, 3}, BestTime{171, 3}, true},
        {{171, 3}, BestTime{171, 3}, false},  // a tie keeps the one already there
        {{172, 3}, BestTime{171, 3}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(better_run(c.candidate, c.kept), c.better)
            << c.candidate.seconds << " s " << c.candidate.stars << " stars";
}

TEST(BestRuns, ABetterRunIsWrittenAndReadBackAWorseOneLeavesTheFile) {
    TempDir dir;
    Log log;
    log.set_echo(false);
    BestRuns runs(dir.path / "best", &log);
    EXPECT_FALSE(runs.best("Level1")) << "a fresh profile has none";

    EXPECT_TRUE(runs.offer("Level1", kept_run("Level1", 171.4, 3)));
    const fs::path file = dir.path / "best" / "Level1.json";
    const std::string first = slurp(file);
    EXPECT_FALSE(runs.offer("Level1", kept_run("Level1", 180, 3)));
    EXPECT_EQ(slurp(file), first);
    EXPECT_TRUE(runs.offer("Level1", kept_run("Level1", 150, 3)));

    // A later run of the game reads what this one kept; no temporary file is left beside it.
    BestRuns again(dir.path / "best", &log);
    ASSERT_TRUE(again.best("Level1"));
    EXPECT_DOUBLE_EQ(again.best("Level1")->seconds, 150);
    EXPECT_EQ(again.best("Level1")->stars, 3);
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir.path / "best"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST(BestRuns, AnInMemoryProfileKeepsNothing) {
    BestRuns runs;
    EXPECT_FALSE(runs.offer("Level1", kept_run("Level1", 171.4, 3)));
    EXPECT_FALSE(runs.best("Level1"));
}

TEST(BestRuns, ADamagedFileIsMovedAsideWithAWarningAndTheMissionHasNone) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"cut short", kept_run("Level1", 171.4, 3).dump().substr(0, 40), "Level1.json"},
        {"another mission's", kept_run("Level2", 100, 3).dump(), "scene: is not 'Level1'"},
        {"no best", Json{{"scene", "Level1"}, {"events", Json::array()}}.dump(), "best:"},
        {"stars out of range", kept_run("Level1", 100, 7).dump(), "best:"},
        {"empty", "", "Level1.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Log log;
        log.set_echo(false);
        const fs::path file = dir.write("best/Level1.json", c.bytes);
        dir.write("best/Level1.json.broken", "an earlier one, kept");
        BestRuns runs(dir.path / "best", &log);
        EXPECT_FALSE(runs.best("Level1"));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(slurp(dir.path / "best/Level1.json.broken"), "an earlier one, kept");
        EXPECT_EQ(slurp(dir.path / "best/Level1.json.broken-1"), c.bytes) << "kept as found";
        ASSERT_FALSE(log.lines().empty());
        const LogLine& line = log.lines().back();
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find(c.says), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("Level1.json.broken-1"), std::string::npos) << line.text;
        // The next completion is kept in its place.
        EXPECT_TRUE(runs.offer("Level1", kept_run("Level1", 171.4, 3)));
        EXPECT_TRUE(fs::exists(file));
    }
}

}  // namespace
}  // namespace td
