#pragma once
// Static triangle meshes for collision: a JSON asset {"positions": [x, y, z, ...] or
// [[x, y, z], ...], "indices": [i0, i1, i2, ...]}, or triangles set in code. On a body a mesh
// does not join the body's compound (Bullet moves no concave shape): it follows its object and
// pushes dynamic bodies like a kinematic one.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/physics/Collider.h"

namespace td {

struct CollisionMesh {
    std::string path;  // asset path it came from ("" when built in code)
    std::vector<Vec3> positions;
    std::vector<uint32_t> indices;  // three per triangle
    // "" or what is wrong (counts, indices out of range, values).
    std::string validate() const;
};

std::shared_ptr<CollisionMesh> parse_collision_mesh(const std::string& json_text,
                                                    std::string* error);

template <>
struct FieldCodec<std::shared_ptr<CollisionMesh>> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "collision mesh"; }
    static std::string read(const nlohmann::json& j, std::shared_ptr<CollisionMesh>& v,
                            FieldReader& r);
    static nlohmann::json write(const std::shared_ptr<CollisionMesh>& v);
};

class MeshCollider : public Collider {
public:
    std::shared_ptr<CollisionMesh> mesh;

    void set_triangles(std::vector<Vec3> positions, std::vector<uint32_t> indices);
    ColliderKind kind() const override { return ColliderKind::Mesh; }
    static void describe(ClassBuilder<MeshCollider>& c);
};

}  // namespace td
