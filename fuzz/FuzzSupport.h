#pragma once
// What the fuzz targets share: a scratch folder for the process, files written into it, and the
// libFuzzer entry point each target defines. A target is a few lines that hand the input bytes
// to one loader of the game; it must never crash, hang or leak whatever the bytes are.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace td::fuzz {

#ifndef TD_ASSETS_DIR
#define TD_ASSETS_DIR "assets"
#endif

inline std::string bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of the process's own in the temporary folder, removed at exit.
class Scratch {
public:
    Scratch() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "td-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) abort();
        path_ = tmpl;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `text` to the relative `name` (its folders made as needed); returns its path.
    // Never through a link out of the folder: the shipped assets stay as they are.
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        auto p = path_ / name;
        std::filesystem::create_directories(p.parent_path());
        auto inside = std::filesystem::canonical(p.parent_path()).string();
        if (inside.rfind(std::filesystem::canonical(path_).string(), 0) != 0 ||
            std::filesystem::is_symlink(p))
            abort();
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        return p;
    }

    // The shipped assets folder seen from the scratch folder: each of its entries linked in,
    // but the folders in `own` made real (their entries linked one by one), so that fuzzed files
    // sit beside the shipped prefabs, clips and textures without landing among them.
    void link_assets(const std::vector<std::string>& own) const {
        namespace fs = std::filesystem;
        for (auto& e : fs::directory_iterator(TD_ASSETS_DIR)) {
            const auto name = e.path().filename();
            if (std::find(own.begin(), own.end(), name.string()) == own.end()) {
                fs::create_symlink(fs::absolute(e.path()), path_ / name);
                continue;
            }
            fs::create_directories(path_ / name);
            for (auto& inner : fs::directory_iterator(e.path()))
                fs::create_symlink(fs::absolute(inner.path()),
                                   path_ / name / inner.path().filename());
        }
    }

    // Empties the folder (files a loader left behind, such as a profile moved aside).
    void clear() const {
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(e.path(), ec);
    }

private:
    std::filesystem::path path_;
};

}  // namespace td::fuzz
