/*
 * Turns JSON text into an indexed triangle mesh and registers the loader that does so for asset
 * paths. The loader resolves the path, reads the file up to a size limit and hands the text to
 * parse_mesh, which stops at the first fault with a message and no mesh. Positions are read first,
 * because indices and colours are checked against their count. Normals are not read from the file
 * but worked out from the triangles at the end.
 */
#include "platform/render/MeshAsset.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/ReadFile.h"

namespace td {

namespace {

using Json = nlohmann::json;

// Groups of `width` numbers from either [[a, b, c], ...] or [a, b, c, ...]; widths lists what
// one group may hold (the first is what a flat list is read in).
bool read_groups(const Json& j, const char* key, std::vector<int> widths,
                 std::vector<std::vector<float>>& out, std::string& error) {
    // Cleared because parse_mesh reuses one vector for positions and then colours.
    out.clear();
    if (!j.is_array()) {
        error = std::string(key) + ": expected a list";
        return false;
    }
    auto number = [&](const Json& v, size_t i) {
        if (!v.is_number()) {
            error = std::string(key) + "[" + std::to_string(i) + "]: expected a number";
            return false;
        }
        return true;
    };
    // The first element alone decides the form, and mixing the two fails: a bare number among
    // groups has size -1 and matches no width, and a list among flat numbers is not a number. An
    // empty list goes the flat way and succeeds with no groups.
    if (!j.empty() && j.front().is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& g = j[i];
            const int n = g.is_array() ? int(g.size()) : -1;
            if (std::find(widths.begin(), widths.end(), n) == widths.end()) {
                error = std::string(key) + "[" + std::to_string(i) + "]: expected " +
                        std::to_string(widths.front()) + " numbers";
                return false;
            }
            std::vector<float> v;
            for (auto& x : g) {
                if (!number(x, i)) return false;
                v.push_back(x.get<float>());
            }
            out.push_back(std::move(v));
        }
        return true;
    }
    // A flat list cannot show its group size, so colours in threes must be nested. Twelve flat
    // numbers are read as three RGBA colours, never as four RGB ones, and a mesh of four positions
    // then fails the count check.
    const int w = widths.front();
    if (j.size() % size_t(w) != 0) {
        error = std::string(key) + ": a flat list needs a multiple of " + std::to_string(w) +
                " numbers";
        return false;
    }
    for (size_t i = 0; i < j.size(); i += size_t(w)) {
        std::vector<float> v;
        for (int k = 0; k < w; ++k) {
            if (!number(j[i + size_t(k)], i + size_t(k))) return false;
            v.push_back(j[i + size_t(k)].get<float>());
        }
        out.push_back(std::move(v));
    }
    return true;
}

}  // namespace

std::shared_ptr<MeshAsset> parse_mesh(const std::string& text, std::string& error) {
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    if (!j.contains("positions") || !j.contains("indices")) {
        error = "needs \"positions\" and \"indices\"";
        return nullptr;
    }
    auto mesh = std::make_shared<MeshAsset>();
    MeshData& m = mesh->data;
    std::vector<std::vector<float>> groups;
    if (!read_groups(j["positions"], "positions", {3}, groups, error)) return nullptr;
    for (auto& g : groups)
        m.positions.push_back({g[0], g[1], g[2]});

    const Json& idx = j["indices"];
    if (!idx.is_array() || idx.size() % 3 != 0) {
        error = "indices: expected a list of whole triangles (a multiple of 3 numbers)";
        return nullptr;
    }
    for (size_t i = 0; i < idx.size(); ++i) {
        // The type is tested before the conversion, so 1.0 is refused and not rounded. The range
        // check keeps the unchecked lookups in the normals loop below within bounds: with 4
        // positions, 3 passes and 4 fails.
        if (!idx[i].is_number_integer() || idx[i].get<int64_t>() < 0 ||
            idx[i].get<int64_t>() >= int64_t(m.positions.size())) {
            error = "indices[" + std::to_string(i) + "]: not the index of a position (0.." +
                    std::to_string(int64_t(m.positions.size()) - 1) + ")";
            return nullptr;
        }
        m.indices.push_back(idx[i].get<uint32_t>());
    }

    // Colours are optional, and without the key m.colours stays empty. If given, there must be one
    // per position; a missing alpha becomes 1.
    if (j.contains("colors")) {
        if (!read_groups(j["colors"], "colors", {4, 3}, groups, error)) return nullptr;
        if (groups.size() != m.positions.size()) {
            error = "colors: " + std::to_string(groups.size()) + " colours for " +
                    std::to_string(m.positions.size()) + " positions";
            return nullptr;
        }
        for (auto& g : groups)
            m.colours.push_back({g[0], g[1], g[2], g.size() > 3 ? g[3] : 1.0f});
    }

    m.normals.assign(m.positions.size(), Vec3{});
    // Each triangle adds its cross product, twice its area in length, to its three corners, so
    // larger faces pull a shared normal harder. Winding sets the side: (0,0,0), (1,0,0), (0,1,0)
    // gives (0,0,1). Triangles sharing an index are shaded smoothly; a hard edge needs the
    // position repeated in the file.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                   c = m.positions[m.indices[i + 2]];
        const Vec3 n = cross(b - a, c - a);  // area-weighted
        for (int k = 0; k < 3; ++k)
            m.normals[m.indices[i + size_t(k)]] += n;
    }
    for (Vec3& n : m.normals) {
        n = n.normalized();
        // A position that no triangle uses, or whose triangles cancel out, sums to zero and has no
        // direction, so it gets the up vector.
        if (n.sqr_length() == 0) n = Vec3::up();
    }
    return mesh;
}

void add_mesh_loader(Assets& assets) {
    assets.set_loader<MeshAsset>(
        [](Assets& a, const std::string& rel, std::string* error) -> std::shared_ptr<MeshAsset> {
            // The caller may pass a null error pointer, so failures go through here; it also adds
            // the asset's name, which parse_mesh does not know.
            auto fail = [&](const std::string& e) -> std::shared_ptr<MeshAsset> {
                if (error) *error = "mesh '" + rel + "': " + e;
                return nullptr;
            };
            auto file = a.file(rel);
            if (!file) return fail("not a path inside assets/");
            std::string bytes;
            if (std::string e = read_regular_file(*file, bytes, kMaxMeshFileBytes); !e.empty())
                return fail(e);
            std::string err;
            auto mesh = parse_mesh(bytes, err);
            if (!mesh) return fail(err);
            // Set here because parse_mesh sees only the text.
            mesh->path = rel;
            return mesh;
        });
}

}  // namespace td
