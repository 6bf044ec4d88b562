#include "platform/core/Assets.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace td {

std::optional<std::filesystem::path> Assets::file(const std::string& rel) const {
    std::filesystem::path p(rel);
    if (rel.empty() || p.is_absolute()) return std::nullopt;
    for (auto& part : p)
        if (part == "..") return std::nullopt;
    return root_ / p;
}

std::shared_ptr<void> Assets::get_any(std::type_index t, const std::string& rel,
                                      std::string* error) {
    auto key = std::make_pair(t, rel);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto lit = loaders_.find(t);
    if (lit == loaders_.end()) {
        if (error) *error = "no loader for this kind of asset";
        return nullptr;
    }
    if (!file(rel)) {
        if (error) *error = "'" + rel + "' is not a path inside assets/";
        return nullptr;
    }
    std::string err;
    auto asset = lit->second(*this, rel, &err);
    if (!asset) {
        if (error) *error = err.empty() ? "cannot load '" + rel + "'" : err;
        return nullptr;
    }
    cache_[key] = asset;
    return asset;
}

std::string Assets::resource_path(const std::string& name) const {
    if (!resources_loaded_) {
        resources_loaded_ = true;
        std::ifstream in(root_ / "resources.json");
        if (in) {
            auto j = nlohmann::json::parse(in, nullptr, false);
            if (j.is_object())
                for (auto& [k, v] : j.items())
                    if (v.is_string()) resources_[k] = v.get<std::string>();
        }
    }
    auto it = resources_.find(name);
    return it == resources_.end() ? std::string() : it->second;
}

}  // namespace td
