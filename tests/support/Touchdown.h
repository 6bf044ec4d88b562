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

// Runs the built binary with these arguments (no shell involved), in this environment, or
// this process's when `env` is null.
inline RunResult touchdown(const std::vector<std::string>& args,
                           const std::vector<std::string>* env = nullptr) {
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
    std::vector<std::string> env_copy = env ? *env : std::vector<std::string>{};
    std::vector<char*> envp;
    for (auto& e : env_copy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env ? envp.data() : environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// This process's environment less the variables named in `drop`.
inline std::vector<std::string> environment_without(const std::vector<std::string>& drop) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        bool keep = true;
        for (auto& d : drop)
            if (var.starts_with(d + "=")) keep = false;
        if (keep) out.push_back(var);
    }
    return out;
}

// A headless run of the input script `script` (and any further options).
inline RunResult run_script(const Json& script, const std::vector<std::string>& more = {}) {
    TempDir dir;
    const fs::path file = dir.write("script.json", script.dump());
    std::vector<std::string> args = {"--headless", "--script", file.string()};
    args.insert(args.end(), more.begin(), more.end());
    return touchdown(args);
}

}  // namespace td
