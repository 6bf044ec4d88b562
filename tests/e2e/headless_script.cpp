// Input scripts reach the game through real touches: a tap on a UI object by its path presses
// what a finger there would press, and a hidden control is not pressed.
#include <gtest/gtest.h>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

RunResult run_script(const Json& script) {
    TempDir dir;
    const fs::path file = dir.path / "script.json";
    std::ofstream(file) << script.dump();
    return touchdown({"--headless", "--script", file.string()});
}

TEST(Script, TapsReachTheButtonByItsPathAndNotAHiddenOne) {
    Json script = {{"scene", "SandboxUI"},
                   {"events",
                    {{{"at", 0.2}, {"tap", "/Canvas/PingButton"}},
                     {{"at", 0.5}, {"tap", "/Canvas/PingButton"}},
                     {{"at", 0.8}, {"tap", "/Canvas/HiddenButton"}}}},
                   {"until", {{"seconds", 1.5}}},
                   {"report", {"/Counter"}}};
    RunResult r = run_script(script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Json s = r.summary();
    EXPECT_EQ(s["objects"]["/Counter"]["components"]["Receiver"]["pings"], 2);
    EXPECT_EQ(s["frames"], 90);
}

TEST(Script, ProblemsNameTheFileAndEvent) {
    Json script = {{"scene", "SandboxUI"},
                   {"events", {{{"at", "soon"}, {"tap", "/Canvas/PingButton"}}}}};
    RunResult r = run_script(script);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("events[0]"), std::string::npos) << r.err;
}

TEST(Script, ProfileEntriesAreThereBeforeTheFirstScene) {
    Json script = {{"scene", "SandboxUI"},
                   {"profile", {{"p_Cash", 1234}, {"lastTime", "12/23/26, 9:50:00 AM"}}},
                   {"until", {{"frames", 3}}}};
    RunResult r = run_script(script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Json s = r.summary();
    EXPECT_EQ(s["profile"]["p_Cash"], 1234);
    EXPECT_EQ(s["profile"]["lastTime"], "12/23/26, 9:50:00 AM");
}

}  // namespace
}  // namespace td
