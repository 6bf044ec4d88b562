// Best runs and the ghost through the real program: a completed mission leaves its run beside
// the profile as a replay that verifies, a better completion replaces it, the briefing shows it,
// and on the next attempt it flies as a ghost that changes nothing of the player's run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

// Slower by the pause the autopilot resumes.
const Json kPausedOnce = {{"scene", "Level1"}, {"events", {{{"at", 60}, {"key", "P"}}}}};

// The program keeps its best runs in a "best" directory beside the profile, so two calls with the
// same profile path share one best run, while calls in separate directories share nothing. Options
// in `more` go after the fixed ones, for example "--record" and its path.
RunResult fly_level1(const fs::path& profile, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--headless",  "--scene",   "Level1",
                                     "--autopilot", "--profile", profile.string()};
    args.insert(args.end(), more.begin(), more.end());
    return touchdown(args);
}

// The script gets a temporary directory of its own, so the caller's directory holds only what the
// program itself writes or what the test put there.
RunResult fly_script(const fs::path& profile, const Json& script) {
    TempDir dir;
    const fs::path file = dir.write("script.json", script.dump());
    return touchdown(
        {"--headless", "--script", file.string(), "--autopilot", "--profile", profile.string()});
}

// The third argument turns parse exceptions off: text that is not JSON gives a discarded value,
// which is not an object, so a test can check is_object() and report the file.
Json read_json(const fs::path& file) {
    return Json::parse(slurp(file), nullptr, false);
}

// Throws when the run has no numeric best time, since a null or discarded value cannot be read as
// a double; the test then fails instead of comparing a made-up time.
double best_seconds(const fs::path& file) {
    return read_json(file)["best"]["seconds"].get<double>();
}

// A completed Level1's kept run, made once for the tests that need one.
const std::string& kept_level1() {
    // The static lives as long as the test process, so one flight serves all the callers. While
    // the string is empty, the next call flies again.
    static std::string bytes;
    if (bytes.empty()) {
        TempDir dir;
        RunResult r = fly_level1(dir.path / "profile.sqlite");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        bytes = slurp(dir.path / "best" / "Level1.json");
    }
    return bytes;
}

TEST(BestRuns, ACompletedMissionLeavesABestRunThatVerifiesWithReplay) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // The scenes that must have a kept run afterwards; each name is both the file's stem and
        // the value of its "scene" field.
        std::vector<const char*> kept;
    };
    // From the menu, the missions start late in the run, on the airplane bought in the store.
    const Case cases[] = {
        {"the mission alone", {"--scene", "Level1", "--autopilot"}, {"Level1"}},
        {"the campaign from the menu",
         {"--scene", "Menu", "--autopilot", "--seconds", "400"},
         {"Level1", "Level2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so that Level1's run kept by the first case cannot
        // satisfy the second.
        TempDir dir;
        std::vector<std::string> args = {"--headless", "--profile",
                                         (dir.path / "profile.sqlite").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = touchdown(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        for (const char* scene : c.kept) {
            SCOPED_TRACE(scene);
            const fs::path file = dir.path / "best" / (std::string(scene) + ".json");
            const Json kept = read_json(file);
            // Stops here if the file did not parse, as indexing a const value that is not an
            // object throws.
            ASSERT_TRUE(kept.is_object()) << file;
            EXPECT_EQ(kept["scene"], scene);
            EXPECT_EQ(kept["best"]["stars"], 3);
            EXPECT_EQ(kept["best"]["markers"].size(), 4u);
            RunResult replay = touchdown({"--headless", "--replay", file.string()});
            EXPECT_EQ(replay.exit_code, 0) << replay.err;
            // The expected count comes from the file itself: with 12 checks kept, the replay must
            // report "12 of 12 state checks passed". One failed check changes the first number and
            // the text is not found.
            const size_t n = kept["checks"].size();
            EXPECT_NE(replay.err.find(std::to_string(n) + " of " + std::to_string(n) +
                                      " state checks passed"),
                      std::string::npos)
                << replay.err;
            EXPECT_NE(replay.err.find(std::string(scene) + " complete"), std::string::npos);
        }
    }
}

TEST(BestRuns, ASlowerCompletionKeepsTheBestAndAFasterOneReplacesIt) {
    TempDir dir;
    const fs::path profile = dir.path / "profile.sqlite", file = dir.path / "best/Level1.json";
    // The order of the three flights matters. The slow one comes first, when there is nothing to
    // beat, so its time becomes the best; the fast one must then replace it, and the second slow
    // one must leave it alone.
    ASSERT_EQ(fly_script(profile, kPausedOnce).exit_code, 0);
    const double slow = best_seconds(file);

    RunResult faster = fly_level1(profile);
    ASSERT_EQ(faster.exit_code, 0) << faster.err;
    const double fast = best_seconds(file);
    EXPECT_LT(fast, slow);
    // The whole file is held as bytes, so the comparison after the third flight notices a rewrite
    // even if the best time came out the same.
    const std::string kept = slurp(file);

    RunResult slower = fly_script(profile, kPausedOnce);
    ASSERT_EQ(slower.exit_code, 0) << slower.err;
    EXPECT_EQ(slurp(file), kept);
    // It flew behind the ghost of the faster run from the pause on.
    const Json ghost = slower.summary()["ghost"];
    // The count has to be asserted before back() is called below, which is undefined on an empty
    // array.
    ASSERT_EQ(ghost["splits"].size(), 4u) << ghost;
    // A positive split means later than the ghost. The last marker is the one checked because the
    // pause comes only at 60 seconds, and earlier markers may be passed level.
    EXPECT_GT(ghost["splits"].back().get<double>(), 0) << ghost;
}

TEST(BestRuns, TheBriefingShowsTheBestOnceOneIsKept) {
    const Json to_the_briefing = {{"scene", "Menu"},
                                  {"events",
                                   {{{"at", 0.5}, {"tap", "/Canvas/MainMenu/Buttons/Play"}},
                                    {{"at", 3}, {"tap", "/Canvas/Store/Footer/SelectToLevel"}}}},
                                  {"until", {{"seconds", 5}}},
                                  {"report", {"/Canvas/Levels/Briefing/Missions/Mission1"}}};
    // Goes through the menu and the store to the briefing and returns the first mission's text.
    // There is no autopilot here and the script ends at 5 seconds, so looking at the briefing does
    // not complete a mission and leave a best run.
    auto briefing = [&](const fs::path& profile) {
        TempDir dir;
        const fs::path script = dir.write("script.json", to_the_briefing.dump());
        RunResult r =
            touchdown({"--headless", "--script", script.string(), "--profile", profile.string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r
            .summary()["objects"]["/Canvas/Levels/Briefing/Missions/Mission1"]["components"]["Text"]
                      ["text"]
            .get<std::string>();
    };
    TempDir dir;
    const fs::path profile = dir.path / "profile.sqlite";
    const std::string fresh = briefing(profile);
    // Without this check an empty text would pass the next one, since it does not contain "Best"
    // either.
    EXPECT_FALSE(fresh.empty()) << "the briefing types";
    EXPECT_EQ(fresh.find("Best"), std::string::npos) << fresh;

    // The same profile is used for both briefings; the kept run put beside it here is the only
    // thing the test changes between them.
    dir.write("best/Level1.json", kept_level1());
    // Rounded to the nearest second before it is split: 125.6 becomes 126, which is 126 / 60 = 2
    // minutes and 126 % 60 = 6 seconds, shown as "2:06".
    const long s = std::lround(best_seconds(dir.path / "best/Level1.json"));
    char line[64];
    std::snprintf(line, sizeof line, "Best: %ld:%02ld \u00b7 3 stars\n", s / 60, s % 60);
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The
    // briefing in the message runs again only if the check fails.
    EXPECT_EQ(briefing(profile).rfind(line, 0), 0u) << briefing(profile);
}

TEST(Ghost, TheSameRunWithAndWithoutAGhostGivesTheSameSummaryAndChecks) {
    // Two separate profiles, of which only the first has a kept run beside it; otherwise both
    // flights get the same options.
    TempDir with, without;
    with.write("best/Level1.json", kept_level1());
    RunResult a =
        fly_level1(with.path / "profile.sqlite", {"--record", (with.path / "run.replay").string()});
    RunResult b = fly_level1(without.path / "profile.sqlite",
                             {"--record", (without.path / "run.replay").string()});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    ASSERT_EQ(b.exit_code, 0) << b.err;
    Json sa = a.summary(), sb = b.summary();
    // Asserted first because indexing a missing key on a non-const Json would insert a null there.
    ASSERT_TRUE(sa.contains("ghost"));
    EXPECT_FALSE(sb.contains("ghost"));
    EXPECT_TRUE(sa["ghost"]["shown"]);
    // The same flight as the one kept: level with the ghost at every marker.
    EXPECT_EQ(sa["ghost"]["splits"], Json({0.0, 0.0, 0.0, 0.0}));
    // The ghost's entry is the one difference allowed between the summaries. It has been checked
    // above, so it is taken out before the rest is compared whole.
    sa.erase("ghost");
    EXPECT_EQ(sa, sb);
    const Json ra = read_json(with.path / "run.replay"),
               rb = read_json(without.path / "run.replay");
    // Equal summaries speak only for the end of the flight; the recorded events and state checks
    // also show a difference along the way.
    EXPECT_EQ(ra["events"], rb["events"]);
    EXPECT_EQ(ra["checks"], rb["checks"]);
}

TEST(Ghost, TheSettingsSwitchTurnsItOffAndTheProfileKeepsIt) {
    TempDir dir;
    dir.write("best/Level1.json", kept_level1());
    const fs::path profile = dir.path / "profile.sqlite";
    // The switch is tapped on its GhostOn side and must then show GhostOff. The flight below gets
    // no option about ghosts, so it can learn of the choice only from the profile.
    const Json turn_off = {{"scene", "Menu"},
                           {"events",
                            {{{"at", 0.5}, {"tap", "/Canvas/MainMenu/Buttons/Settings"}},
                             {{"at", 2}, {"tap", "/Canvas/Settings/Panel/Ghost/Toggle/GhostOn"}}}},
                           {"until", {{"seconds", 3}}},
                           {"report", {"/Canvas/Settings/Panel/Ghost/Toggle/GhostOff"}}};
    const fs::path script = dir.write("off.json", turn_off.dump());
    RunResult menu =
        touchdown({"--headless", "--script", script.string(), "--profile", profile.string()});
    ASSERT_EQ(menu.exit_code, 0) << menu.err;
    const Json s = menu.summary();
    EXPECT_EQ(s["profile"]["Ghosts"], 0);
    EXPECT_TRUE(s["objects"]["/Canvas/Settings/Panel/Ghost/Toggle/GhostOff"]["shown"]);

    // The kept run is still beside the profile, so a missing ghost here comes from the setting and
    // not from having nothing to show.
    RunResult flight = fly_level1(profile);
    ASSERT_EQ(flight.exit_code, 0) << flight.err;
    EXPECT_FALSE(flight.summary().contains("ghost"));
}

// A kept run's start is read as carefully as the rest of a replay: what is wrong is named and
// nothing plays.
TEST(BestRuns, AReplaysStartThatCannotBeSetIsNamed) {
    struct Case {
        const char* name;
        Json start;
        const char* says;
    };
    const Json time = {{"frame", 600},    {"game_time", 10.0},     {"real_time", 10.0},
                       {"time_scale", 1}, {"smooth_delta", 0.016}, {"fixed_phase", 0.01}};
    // Copies the time block and replaces one value, so each case built with it differs from `time`
    // in a single field.
    auto with = [&](const char* key, Json value) {
        Json t = time;
        t[key] = std::move(value);
        return Json{{"time", t}};
    };
    const Case cases[] = {
        {"not an object", Json::array(), "start: must be an object"},
        {"a negative frame", with("frame", -1), "start: time:"},
        {"a frame past any run", with("frame", 1e300), "start: time:"},
        {"a phase of a whole step", with("fixed_phase", 0.02), "start: time:"},
        {"a phase as text", with("fixed_phase", "0.01"), "start: time:"},
        {"a class-wide value of the wrong type",
         {{"class_values", {{"Store_Manager", {{"plane_number", "two"}}}}}},
         "start: class_values: Store_Manager.plane_number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a real kept run and replaces only its start, so the refusal can be put down
        // to the start.
        Json replay = Json::parse(kept_level1());
        replay["start"] = c.start;
        TempDir dir;
        const fs::path file = dir.write("run.json", replay.dump());
        RunResult r = touchdown({"--headless", "--replay", file.string()});
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE(r.err.find(file.string() + ": " + c.says), std::string::npos) << r.err;
    }
}

TEST(BestRuns, ADamagedKeptRunIsMovedAsideAndTheNextCompletionKept) {
    TempDir dir;
    // JSON cut off in the middle of a key, as an interrupted write would leave it.
    dir.write("best/Level1.json", "{\"scene\": \"Level1\", \"ev");
    RunResult r = fly_level1(dir.path / "profile.sqlite");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("moved aside to"), std::string::npos) << r.err;
    // The damaged bytes must survive unchanged under the new name, while the flight itself
    // succeeds without a ghost and its run takes the freed place.
    EXPECT_EQ(slurp(dir.path / "best/Level1.json.broken"), "{\"scene\": \"Level1\", \"ev");
    EXPECT_FALSE(r.summary().contains("ghost"));
    EXPECT_EQ(read_json(dir.path / "best/Level1.json")["best"]["stars"], 3);
}

}  // namespace
}  // namespace td
