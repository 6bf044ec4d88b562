// `cmake --install` into a staging folder, as `make install DESTDIR=...` does: the desktop finds
// the entry, its icon and the program; the desktop and AppStream validators accept what is
// installed; and the installed program checks its own assets from any folder, wherever its
// prefix ends up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"

extern char** environ;

namespace td {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int exit_code = -1;
    std::string output;  // stdout and stderr together, for the failure message
};

// This process's environment less the variables named in `drop`.
std::vector<std::string> environment_without(const std::vector<std::string>& drop) {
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

// Runs `args` (no shell) in the folder `cwd` with the environment `env`.
Ran run(std::vector<std::string> args, const fs::path& cwd, std::vector<std::string> env) {
    TempDir io("td-install-io");
    const fs::path out = io.path / "out";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    Ran r;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.output = slurp(out);
    return r;
}

// A tool of the machine, run without the sanitizer build's preloaded runtime.
Ran run_tool(std::vector<std::string> args) {
    return run(std::move(args), fs::temp_directory_path(), environment_without({"LD_PRELOAD"}));
}

bool on_path(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const fs::path p = fs::path(dirs.substr(at, end - at)) / tool;
        if (!p.parent_path().empty() && access(p.c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// The value of `key` in the [Desktop Entry] file `text`; empty when absent.
std::string desktop_value(const std::string& text, const std::string& key) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
        at = end + 1;
    }
    return "";
}

// Width and height from a PNG's header; 0 x 0 when it is not a PNG.
std::pair<int, int> png_size(const fs::path& file) {
    const std::string b = slurp(file);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](size_t i) {
        return int((unsigned char)b[i] << 24 | (unsigned char)b[i + 1] << 16 |
                   (unsigned char)b[i + 2] << 8 | (unsigned char)b[i + 3]);
    };
    return {be32(16), be32(20)};
}

// The build installed under a fresh staging folder with the prefix `prefix`.
struct Staged {
    TempDir destdir{"td-install"};
    fs::path root;  // destdir + prefix: where the files are
    Ran install;

    explicit Staged(const std::string& prefix = "/usr") {
        std::vector<std::string> env = environment_without({"LD_PRELOAD", "DESTDIR"});
        env.push_back("DESTDIR=" + destdir.path.string());
        install = run({TD_CMAKE_COMMAND, "--install", TD_BUILD_DIR, "--prefix", prefix},
                      destdir.path, env);
        root = destdir.path / fs::path(prefix).relative_path();
    }
};

TEST(Install, TheDesktopFindsTheEntryItsIconAndTheProgram) {
    Staged s;
    ASSERT_EQ(s.install.exit_code, 0) << s.install.output;
    const std::string entry = slurp(s.root / "share/applications/touchdown.desktop");
    ASSERT_FALSE(entry.empty()) << "no share/applications/touchdown.desktop";

    const std::string exec = desktop_value(entry, "Exec");
    EXPECT_EQ(access((s.root / "bin" / exec).c_str(), X_OK), 0) << "Exec=" << exec;
    const std::string icon = desktop_value(entry, "Icon");
    const fs::path hicolor = s.root / "share/icons/hicolor";
    EXPECT_EQ(png_size(hicolor / "256x256/apps" / (icon + ".png")), std::make_pair(256, 256))
        << "Icon=" << icon;
    EXPECT_NE(slurp(hicolor / "scalable/apps" / (icon + ".svg")).find("<svg"), std::string::npos)
        << "Icon=" << icon;
    EXPECT_TRUE(fs::is_regular_file(s.root / "share/touchdown/missions.json"));
}

// Each validator that is missing is named in the skip; the others still run.
TEST(Install, TheDesktopAndAppStreamValidatorsAcceptIt) {
    Staged s;
    ASSERT_EQ(s.install.exit_code, 0) << s.install.output;
    const std::string entry = (s.root / "share/applications/touchdown.desktop").string();
    const std::string metainfo =
        (s.root / "share/metainfo/example.touchdown.Touchdown.metainfo.xml").string();
    const std::vector<std::vector<std::string>> checks = {
        {"desktop-file-validate", entry},
        {"appstreamcli", "validate", "--no-net", metainfo},
        // The tree: the metainfo's launchable is the installed desktop entry.
        {"appstreamcli", "validate-tree", "--no-net", s.destdir.path.string()},
    };
    std::string missing;
    for (const auto& check : checks) {
        if (!on_path(check[0])) {
            if (missing.find(check[0]) == std::string::npos) missing += " " + check[0];
            continue;
        }
        const Ran r = run_tool(check);
        EXPECT_EQ(r.exit_code, 0) << check[0] << " " << check[1] << ":\n" << r.output;
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
}

// Run from an unrelated folder, with no assets override, the program uses the assets of its
// own prefix, not the source tree's: a broken installed catalogue is what it reports. The
// override still comes first, and a moved prefix still finds its assets.
TEST(Install, TheInstalledProgramChecksItsOwnAssetsFromAnyFolder) {
    Staged s("/opt/touchdown");
    ASSERT_EQ(s.install.exit_code, 0) << s.install.output;
    TempDir elsewhere("td-install-cwd");
    const std::vector<std::string> env = environment_without({"TOUCHDOWN_ASSETS"});
    auto check = [&](const fs::path& root, const std::vector<std::string>& e) {
        return run({(root / "bin/touchdown").string(), "--check"}, elsewhere.path, e);
    };

    Ran r = check(s.root, env);
    EXPECT_EQ(r.exit_code, 0) << r.output;

    const fs::path moved = s.destdir.path / "moved";
    fs::rename(s.root, moved);
    r = check(moved, env);
    EXPECT_EQ(r.exit_code, 0) << "after moving the prefix:\n" << r.output;

    TempDir other("td-install-assets");
    const fs::path other_catalogue = other.write("missions.json", "{");
    std::vector<std::string> overridden = env;
    overridden.push_back("TOUCHDOWN_ASSETS=" + other.path.string());
    r = check(moved, overridden);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find(other_catalogue.string()), std::string::npos) << r.output;

    const fs::path installed_catalogue = moved / "share/touchdown/missions.json";
    write_file(installed_catalogue, "{");
    r = check(moved, env);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find(installed_catalogue.string()), std::string::npos) << r.output;
}

}  // namespace
}  // namespace td
