#pragma once
// Terrain: a height field placed with its origin corner at the object's position (and turned by
// its rotation; scale does not apply). Like a mesh, it never joins a body's compound.
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/scene/HeightField.h"

namespace td {

class HeightFieldCollider : public Collider, public HeightFieldSource {
public:
    std::shared_ptr<HeightField> heightField;
    float heightScale = 1.0f;  // world height of a raw value 1 (a PGM's maximum value)
    float cellSize = 0.0f;     // world size of one cell; 0 keeps the file's cell

    // Heights set in code (absolute before heightScale), row-major as in HeightField.
    void set_heights(std::vector<float> heights, int cols, int rows, float cell);
    // The field in world units as the physics world uses it (null when there is none or it is
    // invalid), for the renderer to draw the same terrain.
    std::shared_ptr<const HeightField> field() const override;

    ColliderKind kind() const override { return ColliderKind::HeightField; }
    static void describe(ClassBuilder<HeightFieldCollider>& c);

private:
    mutable std::shared_ptr<const HeightField> scaled_;
    mutable std::shared_ptr<HeightField> scaled_from_;
    mutable float scaled_height_ = 0, scaled_cell_ = 0;
};

}  // namespace td
