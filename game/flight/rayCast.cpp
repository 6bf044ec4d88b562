#include "game/flight/rayCast.h"

#include "game/state/MissionFlags.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"

namespace td {

namespace {
constexpr float kProbePeriod = 0.5f;  // seconds between two probes of the ground
}  // namespace

void rayCast::describe(ClassBuilder<rayCast>& c) {
    c.op("raycaster", &rayCast::raycaster);
    c.class_value("isWater", &rayCast::isWater, false);
}

void rayCast::started() {
    invoke_repeating(&rayCast::raycaster, kProbePeriod, kProbePeriod);
    isWater = false;
}

void rayCast::raycaster() {
    if (MissionFlags::isFailed) return;
    PhysicsWorld* physics = physics_of(runtime());
    if (!physics) return;
    // Unlimited length, every layer but the one that ignores rays, triggers skipped.
    const auto hit = physics->raycast(object().position(), -object().up());
    if (!hit) return;
    isWater = hit->object && hit->object->tag == "Water";
}

}  // namespace td
