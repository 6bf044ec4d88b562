// Collider shapes: what a shape depends on (and whether that changed for a collider on a body),
// building it for Bullet at the object's scale, and where it sits in the world.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/physics/BulletWorld.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"

namespace td {

using detail::finite;
using ColliderRec = detail::ColliderRec;
using Mode = detail::Mode;

namespace {
// Turns a collider's fields and its object's scale into a Bullet shape held by the collider's
// record. The key and the data address together tell place() whether the shape must be built
// again; build_shape then makes it, and shape_pose gives its place in the world. The finished mesh
// and height field shapes read vertices, indices and heights straight from the record, so that
// data must outlive the shape. Shapes use only the size of the scale, not its sign. After placing,
// remember() notes what a collider on a body was placed from.
Vec3 abs3(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
}  // namespace

// What the shape depends on besides its data; a change rebuilds it.
detail::ShapeKey PhysicsWorld::Impl::shape_key(const Collider& c, Vec3 s) {
    s = abs3(s);
    switch (c.kind()) {
        case ColliderKind::Box: {
            // The leading number keeps the keys of different kinds apart. Size and scale are
            // multiplied first, so size 2 at scale 3 and size 6 at scale 1 give the same key and
            // no rebuild.
            const Vec3 size = scale(static_cast<const BoxCollider&>(c).size, s);
            return {0, size.x, size.y, size.z};
        }
        case ColliderKind::Sphere:
            // A sphere stays round by taking the largest axis: radius 0.5 at scale (1, 2, 3) gives
            // 1.5.
            return {1, static_cast<const SphereCollider&>(c).radius * std::max({s.x, s.y, s.z})};
        case ColliderKind::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            return {2, k.radius, k.height, float(k.direction), s.x, s.y, s.z};
        }
        case ColliderKind::Mesh:
            // Only the scale is in the key; a swapped mesh is noticed by place() through the
            // address from shape_data.
            return {3, s.x, s.y, s.z};
        case ColliderKind::HeightField: {
            auto& h = static_cast<const HeightFieldCollider&>(c);
            // The object's scale is left out because build_shape does not apply it to height
            // fields.
            return {4, h.heightScale, h.cellSize};
        }
    }
    return {};
}

// The casts rely on kind being the collider's real kind. Fields a kind does not use keep their
// defaults.
detail::Source PhysicsWorld::Impl::source_of(const Collider& c, ColliderKind kind) {
    detail::Source s;
    switch (kind) {
        case ColliderKind::Box:
            s.size = static_cast<const BoxCollider&>(c).size;
            break;
        case ColliderKind::Sphere:
            s.size.x = static_cast<const SphereCollider&>(c).radius;
            break;
        case ColliderKind::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            s.size = {k.radius, k.height, 0};
            s.direction = k.direction;
            break;
        }
        case ColliderKind::Mesh:
            s.data = static_cast<const MeshCollider&>(c).mesh.get();
            break;
        case ColliderKind::HeightField: {
            auto& h = static_cast<const HeightFieldCollider&>(c);
            s.size = {h.heightScale, h.cellSize, 0};
            s.data = h.heightField.get();
            break;
        }
    }
    s.center = c.center;
    s.trigger = c.isTrigger;
    return s;
}

// After placing: what a collider on a body was placed from, and that its pose in the body is to
// be found again.
void PhysicsWorld::Impl::remember(ColliderRec& r) {
    // Cleared before the mode check, so scenery and colliders that were not placed end up with an
    // empty chain.
    r.chain.clear();
    if (r.mode != Mode::Child && r.mode != Mode::Proxy) return;
    r.repose = true;
    // Only children sit in the compound that update_children handles; a proxy is moved on its own
    // by repose().
    if (r.mode == Mode::Child) r.body->reposing = true;
    const Object* top = &r.body->rb->object();
    // The chain stops below the body's object: a collider two levels down gives two links, one on
    // the body's own object gives none.
    for (const Object* o = &r.c->object(); o && o != top; o = o->parent())
        r.chain.push_back({o, o->parent(), o->transform_version(), {}});
    // attach() has listed each child and proxy, so the watch exists here; for scenery watch_of
    // would return null.
    detail::Watch& w = *watch_of(r);
    w.src = source_of(*r.c, r.kind);
    w.filled = true;
}

const void* PhysicsWorld::Impl::shape_data(const Collider& c) {
    if (c.kind() == ColliderKind::Mesh) return static_cast<const MeshCollider&>(c).mesh.get();
    if (c.kind() == ColliderKind::HeightField)
        return static_cast<const HeightFieldCollider&>(c).heightField.get();
    return nullptr;
}

bool PhysicsWorld::Impl::concave(const Collider& c) {
    return c.kind() == ColliderKind::Mesh || c.kind() == ColliderKind::HeightField;
}

// Builds r.shape for the collider at scale s; false (with a warning) when it cannot be.
bool PhysicsWorld::Impl::build_shape(ColliderRec& r, Vec3 s) {
    // The shape goes first because it points into the data cleared after it. If building then
    // fails, the record has no shape, which makes place() try again on its next visit.
    r.shape.reset();
    r.mesh.reset();
    r.verts.clear();
    r.tris.clear();
    r.field.reset();
    s = abs3(s);
    const Collider& c = *r.c;
    if (!finite(s)) {
        warn(r, "the object's scale is not finite");
        return false;
    }
    switch (c.kind()) {
        case ColliderKind::Box: {
            Vec3 h = scale(static_cast<const BoxCollider&>(c).size, s) * 0.5f;
            if (!finite(h)) {
                warn(r, "size is not finite");
                return false;
            }
            // A zero or negative size becomes a thin box. The finite check comes first because
            // std::max would hand a NaN in its first argument straight through.
            h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
            auto box = std::make_unique<btBoxShape>(bt(h));
            // Small boxes get a smaller margin: a least half extent of 0.1 gives 0.02, and from
            // 0.2 up it stays 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
            r.shape = std::move(box);
            return true;
        }
        case ColliderKind::Sphere: {
            const float rad =
                static_cast<const SphereCollider&>(c).radius * std::max({s.x, s.y, s.z});
            if (!std::isfinite(rad)) {
                warn(r, "radius is not finite");
                return false;
            }
            r.shape = std::make_unique<btSphereShape>(std::max(rad, 1e-3f));
            return true;
        }
        case ColliderKind::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            const int dir = std::clamp(k.direction, 0, 2);
            const float along = s[dir];
            // The two axes across the capsule: for direction 1 (Y) these are 2 (Z) and 0 (X).
            const float across = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
            const float rad = std::max(k.radius * across, 1e-3f);
            // Bullet's capsule height leaves out the round ends. At scale 1, height 2 and radius
            // 0.5 give 1; a height below twice the radius gives 0, which is a sphere.
            const float cyl = std::max(k.height * along - 2.0f * rad, 0.0f);
            if (!std::isfinite(rad) || !std::isfinite(cyl)) {
                warn(r, "radius or height is not finite");
                return false;
            }
            if (dir == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
            else if (dir == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
            else
                r.shape = std::make_unique<btCapsuleShape>(rad, cyl);
            return true;
        }
        case ColliderKind::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            if (!m.mesh || m.mesh->indices.size() < 3) {
                warn(r, "no triangles");
                return false;
            }
            if (std::string e = m.mesh->validate(); !e.empty()) {
                warn(r, "mesh " + e);
                return false;
            }
            // The scale is baked into the vertices, which is why a new scale needs a new mesh
            // shape.
            for (Vec3 p : m.mesh->positions) {
                const Vec3 q = scale(p, s);
                r.verts.insert(r.verts.end(), {q.x, q.y, q.z});
            }
            // Leftover indices are dropped: 8 indices give 6, so two triangles.
            const size_t n = m.mesh->indices.size() / 3 * 3;
            for (size_t i = 0; i < n; ++i)
                r.tris.push_back(int(m.mesh->indices[i]));
            // Bullet keeps these pointers instead of copying, so verts and tris must not change
            // while the shape lives.
            r.mesh = std::make_unique<btTriangleIndexVertexArray>(
                int(n / 3), r.tris.data(), int(3 * sizeof(int)), int(r.verts.size() / 3),
                r.verts.data(), int(3 * sizeof(float)));
            r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
            return true;
        }
        case ColliderKind::HeightField: {
            auto& h = static_cast<const HeightFieldCollider&>(c);
            r.field = h.field();
            if (!r.field) {
                warn(r, h.heightField ? "height field " + h.heightField->validate() +
                                            " (or a bad heightScale or cellSize)"
                                      : "no height field");
                return false;
            }
            const HeightField& f = *r.field;
            // The bounds are found once here, not at every pose.
            const float lo = f.min_height(), hi = f.max_height();
            // Offset from the field's corner to the middle of its bounds: width 10 and heights
            // from 2 to 6 give x 5 and y 4. shape_pose adds it back.
            r.field_mid = {f.width() * 0.5f, (lo + hi) * 0.5f, f.length() * 0.5f};
            auto shape = std::make_unique<btHeightfieldTerrainShape>(
                f.cols, f.rows, f.heights.data(), lo, hi, 1, false);
            // Samples are one unit apart until scaled by the cell size; heights are used as they
            // are.
            shape->setLocalScaling(btVector3(f.cell, 1, f.cell));
            shape->buildAccelerator();
            r.shape = std::move(shape);
            return true;
        }
    }
    return false;
}

// World pose of the collider's shape.
PhysicsWorld::Impl::Pose PhysicsWorld::Impl::shape_pose(const ColliderRec& r) {
    const Object& o = r.c->object();
    const Quat q = o.rotation();
    if (r.c->kind() == ColliderKind::HeightField && r.field)
        return {o.position() + q * (r.c->center + r.field_mid), q};  // Bullet centres the field
    // The centre goes through the whole matrix, so the object's scale moves it too, unlike for a
    // height field.
    return {o.local_to_world().transform_point(r.c->center), q};
}

}  // namespace td
