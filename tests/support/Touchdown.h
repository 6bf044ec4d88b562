#pragma once
// Runs the built `touchdown` program as players, tests and bots do: no shell, output captured,
// a temporary folder per test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"

extern char** environ;

namespace td {
namespace fs = std::filesystem;
using Json = nlohmann::json;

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
inline RunResult touchdown(const std::vector<std::string>& args) {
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

}  // namespace td
