/*
 * Adds the body and collider classes to the caller's registry, each under a string equal to its
 * C++ class name. It creates no component and needs no physics world.
 */
#include "platform/physics/register.h"

#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"

namespace td {

void register_physics(Registry& r) {
    r.add<Rigidbody>("Rigidbody");
    r.add<Collider>("Collider");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<HeightFieldCollider>("HeightFieldCollider");
}

}  // namespace td
