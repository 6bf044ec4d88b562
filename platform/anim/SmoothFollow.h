#pragma once
// A camera behaviour that trails a target: it keeps `distance` behind the target's heading and
// `height` above it, easing its heading and height toward the wanted ones, and looks at the
// target. It moves after every other behaviour's frame, so it sees where the target ended up.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class SmoothFollow : public Behaviour {
public:
    // Scene references.
    Ref<Object> target;
    // Scene values.
    float distance = 10;        // behind the target, along its heading
    float height = 5;           // above the target
    float heightDamping = 2;    // how quickly the height catches up (per second)
    float rotationDamping = 3;  // how quickly the heading catches up (per second)

    static void describe(ClassBuilder<SmoothFollow>& c);
    void late_frame() override;
};

}  // namespace td
