// Replays check themselves: a recording keeps a hash of the game's state every second, and a
// replay that leaves the recorded run says in which second and at which object, class-wide
// value or profile key, and fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/Flying.h"

namespace td {
namespace {

// The first mission flown to its end: take-off, a right-hand circuit, and a landing in the
// zone that completes it.
Json landing_script() {
    // Seed, clock and profile are fixed here, so a replay can be compared with the recording value
    // for value. The report list decides which objects and classes the summary holds, and the
    // tests read Game_Manager's flags from it.
    return {{"scene", "Level1"},
            {"seed", 5},
            {"clock", "2026-12-23T10:00:00"},
            {"profile", mission_profile()},
            {"events", circuit_and_landing()},
            {"until", {{"seconds", 128.5}}},
            {"report", {kPlane, "Game_Manager"}}};
}

// One recording of the mission, shared by the tests (recording it is the slow part).
struct Recording {
    // The replay file lies in this directory, so the two are kept together for as long as the
    // recording is used.
    TempDir dir;
    // Empty until the mission has been recorded; recording() takes that as its sign to run it.
    fs::path file;
    Json replay;
    Json summary;
};

// Flies and records the mission on the first call and hands out the same result afterwards. Tests
// share it by const reference, so one that wants to edit the replay must copy it first.
const Recording& recording() {
    static Recording rec;
    if (rec.file.empty()) {
        const fs::path script = rec.dir.write("script.json", landing_script().dump());
        rec.file = rec.dir.path / "landing.replay";
        RunResult run =
            touchdown({"--headless", "--script", script.string(), "--record", rec.file.string()});
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns a reference. As the file name is already set, a failed run is not tried again by
        // later calls.
        EXPECT_EQ(run.exit_code, 0) << run.err;
        rec.summary = run.summary();
        // With exceptions turned off, a file that is not valid JSON gives a discarded value
        // instead of throwing out of the function.
        rec.replay = Json::parse(slurp(rec.file), nullptr, false);
    }
    return rec;
}

// Runs a replay document headless from a temporary file, with further arguments appended. The file
// name matters: the tests of refused replays expect "edited.replay" at the start of the message.
RunResult replay(const Json& doc, const std::vector<std::string>& more = {}) {
    TempDir dir;
    const fs::path file = dir.write("edited.replay", doc.dump());
    std::vector<std::string> args = {"--headless", "--replay", file.string()};
    args.insert(args.end(), more.begin(), more.end());
    return touchdown(args);
}

TEST(ReplayChecks, ARecordedMissionReplaysToTheSameSummaryPassingEveryCheck) {
    const Recording& rec = recording();
    ASSERT_TRUE(rec.summary["flags"]["Game_Manager"]["isComplete"]) << "the mission was flown";
    const Json& checks = rec.replay["checks"];
    // One a second and one at the end of the run (128.5 s).
    ASSERT_EQ(checks.size(), 129u);
    EXPECT_EQ(checks[0]["frame"], 60);
    // At 60 frames a second, 128.5 s is frame 7710. The last whole second is frame 7680, so 128
    // checks fall on seconds and the 129th on the final frame.
    EXPECT_EQ(checks.back()["frame"], 7710);
    EXPECT_TRUE(rec.replay["build"].is_string());
    // The first check lists every part; later ones only what changed since.
    EXPECT_TRUE(checks[0]["parts"].contains(kPlane));
    EXPECT_TRUE(checks[0]["parts"].contains("Game_Manager.isComplete"));
    EXPECT_TRUE(checks[0]["parts"].contains("profile:p_Cash"));
    // Guards the size of the recording: the check of second 6 must list less than a tenth of the
    // parts in the first.
    EXPECT_LT(checks[5]["parts"].size(), checks[0]["parts"].size() / 10);

    RunResult r = touchdown({"--headless", "--replay", rec.file.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary(), rec.summary);
    EXPECT_NE(r.err.find("129 of 129 state checks passed"), std::string::npos) << r.err;
}

TEST(ReplayChecks, AStateChangedOnPurposeNamesTheSecondAndThePart) {
    const Recording& rec = recording();
    // The check of second 40 (frame 2400) comes out differently for one part.
    auto edit_part = [](const std::string& part) {
        // Index 39 is second 40, as the first check is at second 1: 40 * 60 = 2400. The assignment
        // replaces the part's hash or adds one if the part did not change in that second. The
        // value keeps the form of 16 hexadecimal digits, so the replay is played and differs,
        // rather than being refused when read. The part is captured by value because the lambda
        // outlives the call that made it.
        return [part](Json& doc) { doc["checks"][39]["parts"][part] = "0123456789abcdef"; };
    };
    // Each edit touches one check. Where only the check's own hash is changed, no part differs, so
    // the message can name just the state as a whole.
    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
        std::string expected;
    } cases[] = {
        {"an object", edit_part(kPlane), "in second 40 (frame 2400) the object /Airplanes/Plane0"},
        {"a class-wide value", edit_part("Game_Manager.isComplete"),
         "in second 40 (frame 2400) the class-wide value Game_Manager.isComplete"},
        {"a profile key", edit_part("profile:p_Cash"),
         "in second 40 (frame 2400) the profile key 'p_Cash'"},
        {"the check's own hash", [](Json& doc) { doc["checks"][2]["hash"] = "0000000000000000"; },
         "in second 3 (frame 180) the state as a whole"},
        {"another build",
         [](Json& doc) {
             // The build name alone is not what fails the replay; the changed part is, and the
             // message then adds both builds. The expected text stops before the current build's
             // name, which varies.
             doc["build"] = "older-build";
             doc["checks"][0]["parts"][kPlane] = "0000000000000000";
         },
         "in second 1 (frame 60) the object /Airplanes/Plane0 is not as it was recorded; it was "
         "recorded by build older-build, this is build "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the edits from adding up or reaching the shared
        // recording.
        Json doc = rec.replay;
        c.edit(doc);
        RunResult r = replay(doc);
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE(r.err.find("the simulation differs from the one that recorded this replay"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_TRUE(r.summary().is_object()) << "the summary is still printed";
    }
}

TEST(ReplayChecks, AChangedSceneValueNamesItsObjectInTheFirstSecond) {
    const Recording& rec = recording();
    TempDir dir;
    const fs::path assets = dir.path / "assets";
    // The scene is edited in a copy, so the assets the other tests load stay as they are.
    fs::copy(TD_ASSETS_DIR, assets, fs::copy_options::recursive);
    const fs::path level = assets / "scenes" / "Level1.json";
    Json scene = Json::parse(slurp(level));
    bool moved = false;
    for (auto& root : scene["objects"])
        if (root["name"] == "Route")
            for (auto& marker : root["children"])
                if (marker["name"] == "Marker3") {
                    marker["position"][0] = 171;  // one unit east of where it was recorded
                    moved = true;
                }
    // Without this, a renamed marker would leave the scene unedited and the failure below would be
    // hard to explain.
    ASSERT_TRUE(moved);
    // The temporary stream closes at the end of the statement, so the scene is fully written
    // before the game reads it.
    std::ofstream(level) << scene.dump();

    RunResult r = replay(rec.replay, {"--assets", assets.string()});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("in second 1 (frame 60) the object /Route/Marker3 is not as it was "
                         "recorded"),
              std::string::npos)
        << r.err;
}

TEST(ReplayChecks, AReplayWithoutChecksStillPlays) {
    Json doc = recording().replay;
    doc.erase("checks");
    doc.erase("build");
    RunResult r = replay(doc);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary(), recording().summary);
}

TEST(ReplayChecks, BrokenChecksAreRefusedNamingTheCheck) {
    // Each case breaks one rule of the format. In the repeated frame, 60 is not above the previous
    // 60, so the second check is the one named.
    struct Case {
        Json checks;
        std::string expected;
    } cases[] = {
        {"none", "checks: must be a list"},
        {Json::array({{{"frame", 60}, {"hash", "xyz"}}}),
         "checks[0]: \"hash\" must be 16 hexadecimal digits"},
        {Json::array({{{"frame", 60}, {"hash", "0000000000000000"}},
                      {{"frame", 60}, {"hash", "0000000000000000"}}}),
         "checks[1]: \"frame\" must be a whole number above 0 and the previous check's"},
        {Json::array({{{"frame", 60}, {"hash", "0000000000000000"}, {"parts", {{kPlane, 7}}}}}),
         "checks[0]: parts: \"/Airplanes/Plane0\" must be 16 hexadecimal digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Json doc = recording().replay;
        doc["checks"] = c.checks;
        RunResult r = replay(doc);
        // Exit code 2 means the replay was refused as malformed; one that plays but differs ends
        // with 1.
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find("edited.replay: " + c.expected), std::string::npos) << r.err;
    }
}

// A replay is played at the screen size it was recorded at, so its touches land where they did.
TEST(ReplayChecks, AReplayPlaysAtTheSizeItWasRecordedAt) {
    TempDir dir;
    const Json script = {
        {"scene", "Level1"},
        {"events", {{{"at", 1.5}, {"slide", "/HUD/GamePlay/Throttle"}, {"to", 1.0}}}},
        {"until", {{"seconds", 4}}},
        {"report", {kPlane}}};
    const fs::path file = dir.path / "small.replay";
    RunResult recorded = run_script(script, {"--size", "800x480", "--record", file.string()});
    ASSERT_EQ(recorded.exit_code, 0) << recorded.err;
    Json doc = Json::parse(slurp(file));
    EXPECT_EQ(doc["size"], Json::array({800, 480}));

    RunResult r = replay(doc);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary()["objects"], recorded.summary()["objects"]);

    // One number instead of two, so the size is refused before anything is played.
    doc["size"] = {800};
    r = replay(doc);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("edited.replay: size: must be [width, height]"), std::string::npos)
        << r.err;
}

// The window plays a replay on the fixed clock too, frame for frame, and checks it.
TEST(ReplayChecks, TheWindowPlaysAReplayAndChecksIt) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the suite runs under xvfb)";
    TempDir dir;
    const Json script = {
        {"scene", "Level1"},
        {"events", {{{"at", 1.5}, {"slide", "/HUD/GamePlay/Throttle"}, {"to", 1.0}}}},
        {"until", {{"seconds", 2.5}}}};
    const fs::path file = dir.path / "short.replay";
    RunResult recorded = run_script(script, {"--record", file.string()});
    ASSERT_EQ(recorded.exit_code, 0) << recorded.err;

    // 150 frames are 2.5 s, the recorded length: checks at frames 60 and 120 and one at the end
    // make three.
    RunResult r = touchdown({"--replay", file.string(), "--frames", "150"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("3 of 3 state checks passed"), std::string::npos) << r.err;

    Json doc = Json::parse(slurp(file));
    // Index 1 is the check of second 2, frame 120.
    doc["checks"][1]["parts"][kPlane] = "0000000000000000";
    std::ofstream(file) << doc.dump();
    r = touchdown({"--replay", file.string(), "--frames", "150"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("in second 2 (frame 120) the object /Airplanes/Plane0"), std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace td
