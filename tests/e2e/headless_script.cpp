// Input scripts reach the game through real touches: a tap on a UI object by its path presses
// what a finger there would press, and a hidden control is not pressed. A script's mistakes
// fail the run and say where they are.
#include <gtest/gtest.h>

#include "tests/support/HeadlessGame.h"
#include "tests/support/Samples.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

const fs::path kSamples = fs::path(TD_TEST_DATA_DIR) / "samples";

HeadlessResult run_sample(const Json& script) {
    return testing::run_in_process(script, kSamples, register_samples);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (auto& l : lines)
        all += l + "\n";
    return all;
}

TEST(Script, TapsReachTheButtonByItsPathAndNotAHiddenOne) {
    Json script = {{"scene", "SandboxUI"},
                   {"events",
                    {{{"at", 0.2}, {"tap", "/Canvas/PingButton"}},
                     {{"at", 0.5}, {"tap", "/Canvas/PingButton"}},
                     {{"at", 0.8}, {"tap", "/Canvas/HiddenButton"}}}},
                   {"until", {{"seconds", 1.5}}},
                   {"report", {"/Counter"}}};
    HeadlessResult r = run_sample(script);
    ASSERT_EQ(r.exit_code, 0) << joined(r.errors);
    EXPECT_EQ(r.summary["objects"]["/Counter"]["components"]["Receiver"]["pings"], 2);
    EXPECT_EQ(r.summary["frames"], 90);
}

TEST(Script, ProfileEntriesAreThereBeforeTheFirstScene) {
    Json script = {{"scene", "SandboxUI"},
                   {"profile", {{"p_Cash", 1234}, {"lastTime", "12/23/26, 9:50:00 AM"}}},
                   {"until", {{"frames", 3}}}};
    HeadlessResult r = run_sample(script);
    ASSERT_EQ(r.exit_code, 0) << joined(r.errors);
    EXPECT_EQ(r.summary["profile"]["p_Cash"], 1234);
    EXPECT_EQ(r.summary["profile"]["lastTime"], "12/23/26, 9:50:00 AM");
}

TEST(Script, ProblemsNameTheFileAndEvent) {
    Json script = {{"scene", "Splash"},
                   {"events", {{{"at", "soon"}, {"tap", "/Canvas/PingButton"}}}}};
    RunResult r = run_script(script);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("script.json: events[0]"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "no summary for a run that did not start";
}

// A gesture that finds nothing is a broken script, not a quiet miss: the run still ends with
// its summary, but fails, naming the event and the path.
TEST(Script, AGestureOnNoObjectFailsTheRunAndNamesTheEventAndPath) {
    Json script = {
        {"scene", "Splash"},
        {"events", {{{"at", 0.1}, {"key", "Escape"}}, {{"at", 0.2}, {"tap", "/Canvas/Nowhere"}}}},
        {"until", {{"frames", 30}}}};
    RunResult r = run_script(script);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.summary()["frames"], 30);
    EXPECT_NE(r.err.find("events[1] (tap): no object at '/Canvas/Nowhere'"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("script.json: 1 event(s) found nothing"), std::string::npos) << r.err;
}

TEST(Script, AReportedPathOrClassThatIsNotThereIsAnError) {
    Json script = {{"scene", "Splash"},
                   {"until", {{"frames", 2}}},
                   {"report", {"/Nothing/Here", "NoSuchClass"}}};
    RunResult r = run_script(script);
    EXPECT_EQ(r.exit_code, 1);
    Json s = r.summary();
    EXPECT_TRUE(s["objects"]["/Nothing/Here"].is_null());
    EXPECT_NE(r.err.find("report: no object at '/Nothing/Here'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'NoSuchClass' is neither an object path"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace td
