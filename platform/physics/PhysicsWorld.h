#pragma once
// The physics world, a runtime module on Bullet. Once per fixed step (after behaviours'
// physics_step) it: adds and removes the colliders and bodies enabled, disabled or removed since
// the last step; teleports bodies whose object game code moved (kinematic bodies and scenery
// follow their objects); steps 0.02 s; writes dynamic bodies' poses back to their objects; and
// sends trigger enter/stay/exit and collision enter to the components of both objects involved
// (the collider's object and, if different, its body's), each side getting the other collider.
//
// Rules of the events:
// - Triggers and solid contacts need a body on at least one side (dynamic or kinematic); a
//   solid contact needs a dynamic one. Colliders of one body never meet each other.
// - Trigger stay comes every step a pair overlaps, the entering step included (after enter).
// - Events of one step are gathered first, then delivered in creation order of the colliders;
//   a collider disabled or removed gets no event in later steps, not even an exit.
// - Ray casts and overlap tests skip triggers unless asked, and see the scene as game code
//   left it (moved objects and new colliders count at once).
// - Scenery (a collider without a body) costs nothing while it stays put: it is looked at again
//   when its object or a parent moves, when it is enabled, disabled, shown or hidden, or when a
//   body comes or goes above it. Its shape fields (size, radius, isTrigger...) are read then.
//   A collider with a body costs a comparison a step: it is placed again only when its fields
//   (game code writes them directly) or an object between it and its body (a move, a scale, a
//   reparent) changed, not when the body moves.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/math/Vec.h"
#include "platform/physics/Collider.h"

namespace td {

class Rigidbody;

// Every layer except 2 ("ignore raycast").
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

struct RaycastHit {
    Collider* collider = nullptr;
    Object* object = nullptr;  // the collider's object
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class PhysicsWorld : public Module {
public:
    static constexpr float kStep = 0.02f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const { return gravity_; }

    // The nearest hit along a ray (direction need not be unit); none for a zero direction.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance = INFINITY,
                                      uint32_t layer_mask = kDefaultRaycastLayers,
                                      bool hit_triggers = false);
    // Colliders touching a sphere, in creation order.
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius,
                                          uint32_t layer_mask = kDefaultRaycastLayers,
                                          bool hit_triggers = false);

    // Module hooks.
    void physics_phase(Runtime& rt, float dt) override;
    void scene_loaded(Runtime& rt) override;
    void component_removed(Component& c) override;

    // Called by colliders and bodies when they become enabled and shown, and by colliders when
    // they stop being so.
    void track(Collider& c);
    void track(Rigidbody& b);
    void changed(Collider& c);

    struct Impl;

private:
    friend class Rigidbody;
    Vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<Impl> impl_;
};

// The runtime's physics world, or null when the program added none.
PhysicsWorld* physics_of(Runtime& rt);
// Registers the loaders of the physics asset types (height fields, collision meshes).
void add_physics_loaders(Assets& assets);
// Adds the physics world (once) and the loaders of height fields and collision meshes.
PhysicsWorld& install_physics(Runtime& rt);

}  // namespace td
