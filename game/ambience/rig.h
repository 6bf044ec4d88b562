#pragma once
// A touch turntable: one finger on something the main camera sees within 50 units spins
// `targetItem` about the world's vertical axis by its sideways movement. Two fingers, or a
// finger over nothing, do nothing.
#include <cstdint>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsWorld.h"

namespace td {

class rig : public Behaviour {
public:
    // Scene references.
    Ref<Object> targetItem;  // what spins
    // Scene values.
    float rotationRate = 1;  // degrees per pixel of sideways finger movement

    // Run-time state.
    bool wasRotating = false;
    std::optional<RaycastHit> hit;  // the last ray cast's result
    int layerMask = 260;  // layers 2 and 8; inverted at scene start into the layers tested

    static void describe(ClassBuilder<rig>& c);
    void started() override;
    void physics_step() override;
};

}  // namespace td
