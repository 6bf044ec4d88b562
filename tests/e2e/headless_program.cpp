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
#include "tests/support/Touchdown.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct OptionCase {
    std::vector<std::string> args;
    int exit_code;
    std::string out_has, err_has;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    for (auto& a : c.args)
        *os << a << ' ';
}

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, ExitAndSay) {
    const auto& c = GetParam();
    RunResult r = touchdown(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Touchdown, Options,
    ::testing::Values(OptionCase{{"--help"}, 0, "Usage: touchdown", ""},
                      OptionCase{{"--check"}, 0, "all scenes and prefabs are fine", ""},
                      OptionCase{{"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
                      OptionCase{{"--headless"}, 2, "", "--headless needs --frames N"},
                      OptionCase{{"--headless", "--frames", "1", "--scene", "Atlantis"},
                                 2,
                                 "",
                                 "scene 'Atlantis' is not in the scene list"}));

TEST(Touchdown, CheckNamesFileObjectClassAndFieldOfADanglingReference) {
    TempDir dir;
    fs::copy(fs::path(TD_TEST_DATA_DIR) / "dangling", dir.path, fs::copy_options::recursive);
    RunResult r = touchdown({"--check", "--assets", dir.path.string()});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.out, "scenes/Start.json: /Driver/Arm: Blinker.target: no object at '../Lamb'\n");
    EXPECT_NE(r.err.find("1 problem(s)"), std::string::npos) << r.err;
}

TEST(Touchdown, SandboxRunLoadsTheNextSceneAndReportsClassValues) {
    RunResult r = touchdown({"--headless", "--scene", "Sandbox", "--seconds", "2"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Json s = r.summary();
    EXPECT_EQ(s["scene"], Json({{"name", "Sandbox2"}, {"index", -1}}));
    EXPECT_EQ(s["frames"], 120);
    ASSERT_EQ(s["loads"].size(), 2u);
    EXPECT_EQ(s["loads"][0]["scene"], "Sandbox");
    EXPECT_EQ(s["loads"][1]["scene"], "Sandbox2");
    // The message reached the lamp and its shown bulb, not the inactive spare.
    EXPECT_EQ(s["flags"]["Receiver"]["total_pings"], 2);
    EXPECT_EQ(s["flags"]["Sequencer"]["finished"], 2);
}

TEST(Touchdown, ProfileFileIsCreatedAndReadBack) {
    TempDir dir;
    const fs::path file = dir.path / "pilot" / "profile.sqlite";
    const std::vector<std::string> args = {"--headless", "--scene",   "Sandbox2",   "--frames",
                                           "2",          "--profile", file.string()};
    RunResult first = touchdown(args);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.summary()["profile"], Json::object());
    ASSERT_TRUE(fs::exists(file));

    {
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
    EXPECT_EQ(second.summary()["profile"], Json({{"coins", 42}, {"pilot", "Ada"}}));
}

TEST(Touchdown, GarbageProfileIsMovedAsideAndTheRunGoesOn) {
    TempDir dir;
    const fs::path file = dir.path / "profile.sqlite";
    std::ofstream(file) << "this is not a profile at all\n";
    RunResult r = touchdown(
        {"--headless", "--scene", "Sandbox2", "--frames", "2", "--profile", file.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary()["profile"], Json::object());
    EXPECT_NE(r.err.find(file.string() + " is not a Touchdown profile"), std::string::npos)
        << r.err;
    int kept = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().starts_with("profile.sqlite.broken-")) {
            ++kept;
            EXPECT_EQ(slurp(e.path()), "this is not a profile at all\n");
        }
    EXPECT_EQ(kept, 1) << "the old file is kept under another name";
}

}  // namespace
}  // namespace td
