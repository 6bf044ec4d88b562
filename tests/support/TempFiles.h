#pragma once
// A fresh folder for one test, removed with all it holds afterwards, and whole-file reads and
// writes for filling it.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace td {

// The whole file, byte for byte; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Runs a shell command (a generator the test calls) without LD_PRELOAD: the sanitizer build
// preloads its runtime for the test programs, and a shell or python under it fails on its own
// leaks. Returns what std::system returns.
inline int run_tool(const std::string& cmd) {
    const char* kept = std::getenv("LD_PRELOAD");
    const std::string preload = kept ? kept : "";
    unsetenv("LD_PRELOAD");
    const int status = std::system(cmd.c_str());
    if (kept) setenv("LD_PRELOAD", preload.c_str(), 1);
    return status;
}

struct TempDir {
    std::filesystem::path path;

    // A new folder named prefix-XXXXXX in the system's temporary folder.
    explicit TempDir(const std::string& prefix = "td-test") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
        path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes `bytes` to the relative `name` (its folders made as needed) and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = path / name;
        std::filesystem::create_directories(p.parent_path());
        write_file(p, bytes);
        return p;
    }
};

}  // namespace td
