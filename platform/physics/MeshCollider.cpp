/*
 * Turns JSON text or lists built in code into shared triangle meshes, and ties those meshes to
 * asset loading and to saved fields. A loaded mesh passes through three stages: the loader
 * resolves and reads the file, the parser converts the two lists, and validate() checks them
 * together. The first failure ends the load with a null mesh and, if the caller passed somewhere
 * to put it, a message. The loader can run only after add_physics_loaders has registered it on the
 * Assets in use.
 */
#include "platform/physics/MeshCollider.h"

#include <cmath>

#include "platform/core/AssetPathField.h"
#include "platform/core/Assets.h"
#include "platform/core/ReadFile.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/HeightField.h"

namespace td {

namespace {
// Gives the parser a one-expression exit: the null result means failure, and the text is dropped
// when error is null.
std::shared_ptr<CollisionMesh> fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return nullptr;
}
}  // namespace

std::string CollisionMesh::validate() const {
    if (indices.size() % 3 != 0)
        return "has " + std::to_string(indices.size()) + " indices, not a multiple of 3";
    // With 3 positions the valid indices are 0 to 2, so an index of 3 is the first one refused.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= positions.size())
            return "index " + std::to_string(i) + " (" + std::to_string(indices[i]) +
                   ") is past the " + std::to_string(positions.size()) + " positions";
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3 p = positions[i];
        // A JSON number such as 1e39 fits a double but overflows a float, so finite input text can
        // still end up here as infinity.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "position " + std::to_string(i) + " is not finite";
    }
    return "";
}

std::shared_ptr<CollisionMesh> parse_collision_mesh(const std::string& json_text,
                                                    std::string* error) {
    // The false argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    auto j = nlohmann::json::parse(json_text, nullptr, false);
    if (j.is_discarded()) return fail(error, "not valid JSON");
    if (!j.is_object()) return fail(error, "expected an object with positions and indices");
    auto m = std::make_shared<CollisionMesh>();
    auto pos = j.find("positions");
    if (pos == j.end() || !pos->is_array()) return fail(error, "positions: expected a list");
    // The first entry decides the layout for the whole list, so a mix of the two fails. An empty
    // list takes the flat branch and yields no positions, which is valid as long as there are no
    // indices either.
    if (!pos->empty() && (*pos)[0].is_array()) {
        for (size_t i = 0; i < pos->size(); ++i) {
            const auto& p = (*pos)[i];
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
                !p[2].is_number())
                return fail(error, "positions: entry " + std::to_string(i) + " is not 3 numbers");
            m->positions.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        }
    } else {
        if (pos->size() % 3 != 0) return fail(error, "positions: count is not a multiple of 3");
        for (size_t i = 0; i < pos->size(); ++i)
            if (!(*pos)[i].is_number())
                return fail(error, "positions: entry " + std::to_string(i) + " is not a number");
        // Six numbers give two positions, from i = 0 and i = 3. Writing the bound as i + 2 avoids
        // unsigned wraparound when the list is empty.
        for (size_t i = 0; i + 2 < pos->size(); i += 3)
            m->positions.push_back(
                {(*pos)[i].get<float>(), (*pos)[i + 1].get<float>(), (*pos)[i + 2].get<float>()});
    }
    auto idx = j.find("indices");
    if (idx == j.end() || !idx->is_array()) return fail(error, "indices: expected a list");
    for (size_t i = 0; i < idx->size(); ++i) {
        const auto& v = (*idx)[i];
        // The type test refuses 1.0 as well as text. An unsigned value too big for int64_t turns
        // negative in the conversion and is caught by the check against 0; the upper limit keeps
        // the cast to uint32_t lossless.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 0xffffffffll)
            return fail(error, "indices: entry " + std::to_string(i) + " is not a vertex number");
        m->indices.push_back(uint32_t(v.get<int64_t>()));
    }
    // Must wait until both lists are filled, because the index range depends on the number of
    // positions.
    if (std::string e = m->validate(); !e.empty()) return fail(error, e);
    return m;
}

void MeshCollider::set_triangles(std::vector<Vec3> positions, std::vector<uint32_t> indices) {
    // A new mesh replaces the pointer rather than editing the old one, which other holders may
    // share. Its path stays empty.
    auto m = std::make_shared<CollisionMesh>();
    m->positions = std::move(positions);
    m->indices = std::move(indices);
    mesh = std::move(m);
}

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
    c.inherit<Collider>();
    c.field("mesh", &MeshCollider::mesh);
}

void add_physics_loaders(Assets& assets) {
    add_height_field_loader(assets);
    assets.set_loader<CollisionMesh>([](Assets& a, const std::string& rel,
                                        std::string* error) -> std::shared_ptr<CollisionMesh> {
        auto file = a.file(rel);
        if (!file) {
            if (error) *error = "'" + rel + "' is not a path inside assets/";
            return nullptr;
        }
        std::string bytes;
        if (std::string e = read_regular_file(*file, bytes, kMaxMeshFileBytes); !e.empty()) {
            if (error) *error = "collision mesh '" + rel + "': " + e;
            return nullptr;
        }
        // Collected locally so the asset's path can be put in front of the parser's message, which
        // knows nothing of files.
        std::string err;
        auto m = parse_collision_mesh(bytes, &err);
        if (!m) {
            if (error) *error = "collision mesh '" + rel + "': " + err;
            return nullptr;
        }
        // The parser sees only text, so the path is recorded here, once the mesh is known to be
        // good.
        m->path = rel;
        return m;
    });
}

std::string FieldCodec<std::shared_ptr<CollisionMesh>>::read(const nlohmann::json& j,
                                                             std::shared_ptr<CollisionMesh>& v,
                                                             FieldReader& r) {
    return read_asset_path(j, v, r, add_physics_loaders);
}
nlohmann::json FieldCodec<std::shared_ptr<CollisionMesh>>::write(
    const std::shared_ptr<CollisionMesh>& v) {
    return write_asset_path(v);
}

}  // namespace td
