#pragma once
// Colliders: the shapes the physics world collides, triggers and ray casts against. A collider
// belongs to the body on its object or on the nearest parent with one (several colliders of one
// body form a compound); a collider without a body is static scenery that follows its object.
// Tags and layers come from the collider's object. Object scale applies to the shape sizes.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

class Rigidbody;
namespace detail {
struct ColliderRec;
}

// A solid contact that started this physics step, as seen from one side.
struct Collision {
    Collider* other = nullptr;  // the collider hit
    Object* object = nullptr;   // its object
    Vec3 point;                 // a contact point in the world
    Vec3 normal;                // unit, from the other collider towards this side
    Vec3 relative_velocity;     // this side's velocity minus the other's, just before the contact
};

enum class ColliderKind { Box, Sphere, Capsule, Mesh, HeightField };

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center;  // shape centre in the object's local space

    virtual ColliderKind kind() const = 0;
    // The body on this object or the nearest parent with an enabled one; null for scenery.
    Rigidbody* attached_body() const;
    // Whether the physics world currently has this collider.
    bool in_world() const;

    static void describe(ClassBuilder<Collider>& c);
    void enabled() override;
    void disabled() override;

private:
    friend class PhysicsWorld;
    detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    ColliderKind kind() const override { return ColliderKind::Box; }
    static void describe(ClassBuilder<BoxCollider>& c);
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderKind kind() const override { return ColliderKind::Sphere; }
    static void describe(ClassBuilder<SphereCollider>& c);
};

// Total height includes both caps; direction 0 = x, 1 = y, 2 = z (local axes).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    ColliderKind kind() const override { return ColliderKind::Capsule; }
    static void describe(ClassBuilder<CapsuleCollider>& c);
};

}  // namespace td
