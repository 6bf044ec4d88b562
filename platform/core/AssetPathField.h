#pragma once
// The field form of an asset loaded by path (a collision mesh, a height field): the asset's
// path as a string in files, null for none. The asset type keeps the path it came from in
// `path` ("" when built in code, which writes as null).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/FieldCodec.h"

namespace td {

// Reads a path and loads it through the scene's assets. `add_loader` registers T's loader
// first, since the module owns it whoever set up the assets. Returns "" or what is wrong.
template <class T>
std::string read_asset_path(const nlohmann::json& j, std::shared_ptr<T>& v, FieldReader& r,
                            void (*add_loader)(Assets&)) {
    if (j.is_null()) {
        v = nullptr;
        return "";
    }
    if (!j.is_string()) return "expected an asset path, got " + describe_json_type(j);
    Assets* assets = r.assets();
    if (!assets) return "no assets to load '" + j.get<std::string>() + "' from";
    add_loader(*assets);
    std::string err;
    auto a = assets->get<T>(j.get<std::string>(), &err);
    if (!a) return err;
    v = std::move(a);
    return "";
}

template <class T>
nlohmann::json write_asset_path(const std::shared_ptr<T>& v) {
    if (!v || v->path.empty()) return nullptr;
    return v->path;
}

}  // namespace td
