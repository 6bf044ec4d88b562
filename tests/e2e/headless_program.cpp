// The `touchdown` program as players, tests and bots run it: options, checks, headless runs
// and their summary, the profile file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/Samples.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// One command line and what it must give. `out_has` and `err_has` are fragments looked for
// anywhere in stdout and stderr, not whole outputs, so an empty one is found in any text and asks
// nothing of that stream.
struct OptionCase {
    std::vector<std::string> args;
    int exit_code;
    std::string out_has, err_has;
};

// googletest finds this by argument type and prints the arguments when a case fails, instead of
// the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) {
    for (auto& a : c.args)
        *os << a << ' ';
}

class Options : public ::testing::TestWithParam<OptionCase> {};

// Runs the real program once per row. A wrong exit code prints both streams, since the reason may
// be in either.
TEST_P(Options, ExitAndSay) {
    const auto& c = GetParam();
    RunResult r = touchdown(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
}

// The refusals all expect exit code 2 with the reason on stderr. A row should hold one mistake
// only: the `--record` row passes `--frames` and leaves out just `--headless`, and 32x32 is below
// the lower limit of 64 while its frame count is valid.
INSTANTIATE_TEST_SUITE_P(
    Touchdown, Options,
    ::testing::Values(
        OptionCase{{"--help"}, 0, "Usage: touchdown", ""},
        OptionCase{{"--check"}, 0, "all scenes, prefabs, media and the catalogue are fine", ""},
        OptionCase{{"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
        OptionCase{{"--headless"}, 2, "", "--headless needs --frames N"},
        OptionCase{{"--headless", "--frames", "1", "--scene", "Atlantis"},
                   2,
                   "",
                   "scene 'Atlantis' is not in the scene list"},
        OptionCase{
            {"--headless", "--frames", "1", "--scene", ""}, 2, "", "--scene needs a scene name"},
        OptionCase{
            {"--headless", "--frames", "1", "--frames", "2"}, 2, "", "--frames is given twice"},
        OptionCase{{"--headless", "--size", "32x32", "--frames", "1"}, 2, "", "from 64 to 16384"},
        OptionCase{{"--record", "x.json", "--frames", "1"},
                   2,
                   "",
                   "--record works only with --headless"}));

// Works by position in the help text: an option whose first mention comes after the "Headless
// only:" heading counts as headless only, one before it as open to the window too. Moving that
// heading or naming an option earlier in the text changes the result.
TEST(Touchdown, HelpSaysWhichOptionsAreHeadlessOnly) {
    RunResult r = touchdown({"--help"});
    ASSERT_EQ(r.exit_code, 0);
    const auto headless_only = r.out.find("Headless only:");
    ASSERT_NE(headless_only, std::string::npos) << r.out;
    EXPECT_GT(r.out.find("--record"), headless_only);
    EXPECT_LT(r.out.find("--replay"), headless_only) << "the window plays replays too";
    EXPECT_LT(r.out.find("--frames"), headless_only) << "the window honours it too";
}

// Every log line goes to stderr marked as one; stdout is the summary alone.
TEST(Touchdown, StdoutCarriesTheSummaryAndNothingElse) {
    RunResult r = run_script({{"scene", "Level4"},
                              {"profile", {{"health_Index", 30000}, {"level_played", 0}}},
                              {"until", {{"seconds", 3}}}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json s = r.summary();  // the whole of stdout parses as one JSON object
    // Without this the loop below would pass on an empty log and prove nothing.
    ASSERT_FALSE(s["log"].empty()) << "Level4 writes game lines";
    // The summary holds the bare text of each line, while stderr has the same text behind the
    // "[game] " mark.
    for (auto& line : s["log"])
        EXPECT_NE(r.err.find("[game] " + line.get<std::string>()), std::string::npos) << line;
}

// The example script of docs/formats.md, run as it is shown.
TEST(Touchdown, TheDocumentedExampleScriptRunsAsShown) {
    const std::string doc = slurp(fs::path(TD_ASSETS_DIR).parent_path() / "docs" / "formats.md");
    // The opening fence with its line break is 8 characters long, which is the 8 added to `start`
    // below to reach the first character of the JSON.
    const auto start = doc.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    const auto end = doc.find("```", start + 8);
    // With exceptions off, bad JSON gives a discarded value, which is no object, so the assertion
    // on the next line reports it instead of a throw.
    const Json script = Json::parse(doc.substr(start + 8, end - start - 8), nullptr, false);
    ASSERT_TRUE(script.is_object()) << "the first JSON block is the input script";
    RunResult r = run_script(script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json s = r.summary();
    const Json& plane = s["objects"]["/Airplanes/Plane0"];
    ASSERT_TRUE(plane.is_object()) << s["objects"].dump();
    EXPECT_GT(plane["position"][1].get<double>(), 2.5) << "it took off";
    EXPECT_TRUE(s["flags"]["Game_Manager"]["isPause"]) << "the back key paused the game";
    // 16 seconds at 60 frames each, 960 in all. Frames go on being counted while the game is
    // paused, so the pause does not shorten the run.
    EXPECT_EQ(s["frames"], 16 * 60);
}

// The window runs for the frames or seconds it is given, and refuses to run unseen.
TEST(Window, StopsAfterTheAskedFramesOrSeconds) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the suite runs under xvfb)";
    TempDir dir;
    // Each bound gets a run of its own, so either one alone has to end the window. Both runs use
    // the same profile path, so the second starts with what the first left there.
    for (auto bound : {std::vector<std::string>{"--frames", "3"},
                       std::vector<std::string>{"--seconds", "0.2"}}) {
        std::vector<std::string> args = {"--scene",   "Splash",
                                         "--profile", (dir.path / "p.sqlite").string(),
                                         "--size",    "320x240"};
        args.insert(args.end(), bound.begin(), bound.end());
        RunResult r = touchdown(args);
        EXPECT_EQ(r.exit_code, 0) << bound[0] << ": " << r.err;
        // The JSON summary belongs to headless runs; a window run leaves stdout empty.
        EXPECT_EQ(r.out, "");
    }
}

TEST(Window, WithoutADisplayItSaysSoAndFails) {
    // SDL_VIDEODRIVER goes as well as the two display variables, because it could name a driver
    // that starts without a display and hide the failure wanted here.
    auto none = environment_without({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    RunResult r = touchdown({"--scene", "Splash", "--frames", "3"}, &none);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;

    // SDL's dummy driver starts without any display, so here the program itself has to notice that
    // nothing would be seen. The old value is removed first so that the variable appears only
    // once.
    auto dummy = environment_without({"SDL_VIDEODRIVER"});
    dummy.push_back("SDL_VIDEODRIVER=dummy");
    r = touchdown({"--scene", "Splash", "--frames", "3"}, &dummy);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("shows no window"), std::string::npos) << r.err;
}

TEST(Touchdown, CheckNamesFileObjectClassAndFieldOfADanglingReference) {
    TempDir dir;
    fs::copy(fs::path(TD_TEST_DATA_DIR) / "dangling", dir.path, fs::copy_options::recursive);
    RunResult r = touchdown({"--check", "--assets", dir.path.string()});
    EXPECT_NE(r.exit_code, 0);
    // Compared whole, not searched: the one broken reference must give exactly this line, and
    // nothing else may be reported.
    EXPECT_EQ(r.out,
              "scenes/Start.json: /Driver/Arm: ScrollRect.content: no object at '../Lamb'\n");
    EXPECT_NE(r.err.find("1 problem(s)"), std::string::npos) << r.err;
}

TEST(Touchdown, SandboxRunLoadsTheNextSceneAndReportsClassValues) {
    const Json script = {{"scene", "Sandbox"}, {"until", {{"seconds", 2}}}};
    // Runs inside the test process because `register_samples` has to add the sample classes; the
    // program itself does not know them, as the next test shows.
    HeadlessResult r =
        testing::run_in_process(script, fs::path(TD_TEST_DATA_DIR) / "samples", register_samples);
    ASSERT_EQ(r.exit_code, 0) << (r.errors.empty() ? "" : r.errors.front());
    const Json& s = r.summary;
    EXPECT_EQ(s["scene"], Json({{"name", "Sandbox2"}, {"index", 1}}));
    // 2 seconds at 60 frames each; the count runs on across the scene change.
    EXPECT_EQ(s["frames"], 120);
    ASSERT_EQ(s["loads"].size(), 2u);
    EXPECT_EQ(s["loads"][0]["scene"], "Sandbox");
    EXPECT_EQ(s["loads"][1]["scene"], "Sandbox2");
    // The message reached the lamp and its shown bulb, not the inactive spare.
    EXPECT_EQ(s["flags"]["Receiver"]["total_pings"], 2);
    EXPECT_EQ(s["flags"]["Sequencer"]["finished"], 2);
}

TEST(Touchdown, TheProgramShipsNoSampleClasses) {
    TempDir dir;
    fs::copy(fs::path(TD_TEST_DATA_DIR) / "samples", dir.path, fs::copy_options::recursive);
    // A class the program does not know stops the run with exit code 2, and the message names it.
    RunResult r = touchdown(
        {"--headless", "--assets", dir.path.string(), "--scene", "SandboxUI", "--frames", "1"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("Receiver"), std::string::npos) << r.err;
}

// An assets folder of one empty scene: the program's own behaviour without any game scene's.
fs::path empty_assets(const TempDir& dir) {
    dir.write("scenes/scenes.json", R"({"scenes": ["Empty"]})");
    dir.write("scenes/Empty.json", R"({"objects": []})");
    return dir.path;
}

TEST(Touchdown, ProfileFileIsCreatedAndReadBack) {
    TempDir dir;
    // Nothing here makes the "pilot" folder, so the program has to create it along with the file.
    const fs::path file = dir.path / "pilot" / "profile.sqlite";
    const std::vector<std::string> args = {"--headless", "--assets", empty_assets(dir).string(),
                                           "--frames",   "2",        "--profile",
                                           file.string()};
    RunResult first = touchdown(args);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // The empty scene writes no entries, so a new profile is reported as an empty object.
    EXPECT_EQ(first.summary()["profile"], Json::object());
    ASSERT_TRUE(fs::exists(file));

    {
        // The block closes the store before the second run opens the same file. `log` is declared
        // first so that it outlives `prefs`, which was opened with it.
        Log log;
        log.set_echo(false);
        std::string err;
        auto prefs = Prefs::open(file, log, &err);
        ASSERT_TRUE(prefs) << err;
        prefs->set_int("coins", 42);
        prefs->set_string("pilot", "Ada");
        ASSERT_TRUE(prefs->flush());
    }
    RunResult second = touchdown(args);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    // An exact match: the number comes back as a number, the text as text, and the second run adds
    // no entries of its own.
    EXPECT_EQ(second.summary()["profile"], Json({{"coins", 42}, {"pilot", "Ada"}}));
}

TEST(Touchdown, GarbageProfileIsMovedAsideAndTheRunGoesOn) {
    TempDir dir;
    const fs::path file = dir.path / "profile.sqlite";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the program starts.
    std::ofstream(file) << "this is not a profile at all\n";
    TempDir assets;
    RunResult r = touchdown({"--headless", "--assets", empty_assets(assets).string(), "--frames",
                             "2", "--profile", file.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary()["profile"], Json::object());
    EXPECT_NE(r.err.find(file.string() + " is not a Touchdown profile"), std::string::npos)
        << r.err;
    // Only names with the ".broken-" part count, so a new profile.sqlite beside them is not taken
    // for the old one. What follows the prefix is left open.
    int kept = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().starts_with("profile.sqlite.broken-")) {
            ++kept;
            // The moved file must still hold the same bytes, so whatever it contained can be
            // recovered by hand.
            EXPECT_EQ(slurp(e.path()), "this is not a profile at all\n");
        }
    EXPECT_EQ(kept, 1) << "the old file is kept under another name";
}

}  // namespace
}  // namespace td
