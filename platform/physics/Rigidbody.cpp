/*
 * Connects a body component to the physics world and declares its settings for scene data.
 * Enabling raises a flag and hands the body to the world; disabling only lowers that flag, which
 * the world reads every step. The freeze calls set the same flags a scene can, then apply them
 * without waiting for a step.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"

namespace td {

void Rigidbody::enabled() {
    // Set even without a runtime or physics world, in which case nothing tracks the body.
    live_ = true;
    if (Runtime* rt = object().runtime())
        if (PhysicsWorld* w = physics_of(*rt)) w->track(*this);
}

// The world takes the body out at its next step.
void Rigidbody::disabled() {
    live_ = false;
}

void Rigidbody::freeze_rotation() {
    freezeRotationX = freezeRotationY = freezeRotationZ = true;
    apply_settings_now();
}

void Rigidbody::freeze_all() {
    freezePositionX = freezePositionY = freezePositionZ = true;
    freezeRotationX = freezeRotationY = freezeRotationZ = true;
    apply_settings_now();
}

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
    c.field("mass", &Rigidbody::mass);
    c.field("useGravity", &Rigidbody::useGravity);
    c.field("isKinematic", &Rigidbody::isKinematic);
    c.field("freezePositionX", &Rigidbody::freezePositionX);
    c.field("freezePositionY", &Rigidbody::freezePositionY);
    c.field("freezePositionZ", &Rigidbody::freezePositionZ);
    c.field("freezeRotationX", &Rigidbody::freezeRotationX);
    c.field("freezeRotationY", &Rigidbody::freezeRotationY);
    c.field("freezeRotationZ", &Rigidbody::freezeRotationZ);
    c.field("drag", &Rigidbody::drag);
    c.field("angularDrag", &Rigidbody::angularDrag);
    c.field("continuous", &Rigidbody::continuous);
    c.op("freeze_all", &Rigidbody::freeze_all);
    c.op("freeze_rotation", &Rigidbody::freeze_rotation);
    c.check([](const Rigidbody& b) -> std::string {
        // The finite test is needed because NaN <= 0 is false, so the range test alone would
        // accept NaN.
        if (!std::isfinite(b.mass) || b.mass <= 0) return "mass: must be greater than 0";
        // At the 0.02 s step, a drag of -50 would make the divisor 1 + drag × step zero.
        if (!std::isfinite(b.drag) || b.drag < 0) return "drag: must not be negative";
        if (!std::isfinite(b.angularDrag) || b.angularDrag < 0)
            return "angularDrag: must not be negative";
        return "";
    });
}

}  // namespace td
