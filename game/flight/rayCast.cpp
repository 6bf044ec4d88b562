/*
 * Casts a ray along the probe object's own down axis on a repeating timer and keeps the answer in
 * the class-wide isWater. The ray tilts with the object, so a banked probe looks sideways.
 */
#include "game/flight/rayCast.h"

#include "game/mission/Game_Manager.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"

namespace td {

void rayCast::describe(ClassBuilder<rayCast>& c) {
    c.op("raycaster", &rayCast::raycaster);
    c.class_value("isWater", &rayCast::isWater);
}

void rayCast::started() {
    invoke_repeating("raycaster", 0.5f, 0.5f);
    // The class-wide value outlives a scene, so an answer from an earlier flight is cleared here.
    isWater = false;
}

void rayCast::raycaster() {
    if (Game_Manager::isFailed) return;
    PhysicsWorld* physics = physics_of(runtime());
    if (!physics) return;
    // Unlimited length, every layer but the one that ignores rays, triggers skipped.
    const auto hit = physics->raycast(object().position(), -object().up());
    if (!hit) return;
    isWater = hit->object && hit->object->tag == "Water";
}

}  // namespace td
