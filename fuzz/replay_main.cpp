// Plays a fuzz target's corpus without libFuzzer: every file named on the command line, every
// file under a folder named there, and every file matched by the patterns of an "@list" (one
// glob a line, relative to the current folder; '#' starts a comment). A pattern or a folder
// that gives nothing is an error, so that a stale list is noticed.
#include <glob.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

bool add_path(const fs::path& p, std::vector<fs::path>& out) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        size_t before = out.size();
        for (auto& e : fs::recursive_directory_iterator(p, ec))
            if (e.is_regular_file()) out.push_back(e.path());
        return out.size() > before;
    }
    if (!fs::is_regular_file(p, ec)) return false;
    out.push_back(p);
    return true;
}

bool add_list(const std::string& list, std::vector<fs::path>& out) {
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", list.c_str());
        return false;
    }
    bool ok = true;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        if (line.empty()) continue;
        glob_t g{};
        size_t before = out.size();
        if (glob(line.c_str(), 0, nullptr, &g) == 0)
            for (size_t i = 0; i < g.gl_pathc; ++i)
                add_path(g.gl_pathv[i], out);
        globfree(&g);
        if (out.size() == before) {
            std::fprintf(stderr, "%s:%d: '%s' matches no file\n", list.c_str(), n, line.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.starts_with("@")) {
            ok = add_list(a.substr(1), files) && ok;
        } else if (!add_path(a, files)) {
            std::fprintf(stderr, "%s: no file there\n", a.c_str());
            ok = false;
        }
    }
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu input(s) played\n", files.size());
    return ok && !files.empty() ? 0 : 1;
}
