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

extern char** environ;

namespace td {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A fresh folder for one test, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "td-e2e-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct RunResult {
    int exit_code = -1;
    std::string out, err;
    Json summary() const {
        Json j = Json::parse(out, nullptr, false);
        EXPECT_TRUE(j.is_object()) << "stdout is not a JSON summary:\n"
                                   << out << "\nstderr:\n"
                                   << err;
        return j;
    }
};

// Runs the built binary with these arguments (no shell involved).
RunResult touchdown(const std::vector<std::string>& args) {
    TempDir io;
    const fs::path out = io.path / "out", err = io.path / "err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {TD_TOUCHDOWN_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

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
    EXPECT_EQ(s["scene"], Json({{"name", "Sandbox2"}, {"index", 12}}));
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
