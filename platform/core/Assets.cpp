/*
 * Hands out shared assets on request: a cache keyed by type and relative path answers first, then
 * a registered loader is looked up, the path is checked to stay under the root, and the loader
 * runs. Only successes are cached, so a failed load is tried again at the next request. Resource
 * names turn into such paths through a list read once.
 */
#include "platform/core/Assets.h"

#include <nlohmann/json.hpp>

#include "platform/core/JsonFile.h"

namespace td {

namespace fs = std::filesystem;

std::optional<fs::path> Assets::file(const std::string& rel, std::string* why) const {
    auto refuse = [&](const std::string& what) -> std::optional<fs::path> {
        if (why) *why = "'" + rel + "' " + what;
        return std::nullopt;
    };
    fs::path p(rel);
    if (rel.empty() || p.is_absolute()) return refuse("is not a path inside assets/");
    // Refused even where the result would stay inside, as in "a/../b.png".
    for (auto& part : p)
        if (part == "..") return refuse("is not a path inside assets/");
    // Links are followed as the file would be opened: the place they lead to must be inside.
    std::error_code ec;
    // The weak form accepts a path whose tail does not exist, so a missing file is not refused
    // here.
    const fs::path root = fs::weakly_canonical(root_, ec);
    if (ec) return refuse("cannot be looked up: " + ec.message());
    const fs::path real = fs::weakly_canonical(root_ / p, ec);
    if (ec) return refuse("cannot be looked up: " + ec.message());
    auto r = root.begin();
    auto f = real.begin();
    // Compared part by part, not as text, so a root of /x/assets does not admit /x/assets2/a.png.
    // An empty last part, left by a trailing slash, ends the root.
    for (; r != root.end() && !r->empty(); ++r, ++f)
        if (f == real.end() || *f != *r) return refuse("leads outside assets/ (through a link)");
    return root_ / p;
}

std::shared_ptr<void> Assets::get_any(std::type_index t, const std::string& rel,
                                      std::string* error) {
    // The path counts as written: "a.png" and "./a.png" are cached apart.
    auto key = std::make_pair(t, rel);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto lit = loaders_.find(t);
    if (lit == loaders_.end()) {
        if (error) *error = "no loader for this kind of asset";
        return nullptr;
    }
    if (std::string why; !file(rel, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    std::string err;
    auto asset = lit->second(*this, rel, &err);
    if (!asset) {
        if (error) *error = err.empty() ? "cannot load '" + rel + "'" : err;
        return nullptr;
    }
    // Stored only now, since the loader gets this object and may add entries of its own.
    cache_[key] = asset;
    return asset;
}

std::string Assets::resource_path(const std::string& name) const {
    if (!resources_loaded_) {
        // Set before reading, so a failed read is not repeated; its error is kept for resource()
        // to report.
        resources_loaded_ = true;
        // Inside assets/ like every other asset; an absent list simply names nothing.
        std::string why;
        if (auto file = this->file("resources.json", &why)) {
            nlohmann::json j;
            std::error_code ec;
            if (fs::symlink_status(*file, ec).type() == fs::file_type::not_found) {
                // none
            } else if (std::string e = read_json_file(*file, j, "resources.json"); !e.empty()) {
                resources_error_ = e;
            } else if (!j.is_object()) {
                resources_error_ = "resources.json: expected an object of names and paths";
            } else {
                // Entries that are not strings are skipped without an error.
                for (auto& [k, v] : j.items())
                    if (v.is_string()) resources_[k] = v.get<std::string>();
            }
        } else {
            resources_error_ = why;
        }
    }
    auto it = resources_.find(name);
    return it == resources_.end() ? std::string() : it->second;
}

}  // namespace td
