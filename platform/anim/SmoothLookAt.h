#pragma once
// A camera behaviour that turns toward a target after every other behaviour's frame: eased by
// `damping` when `smooth`, at once otherwise. It never moves the camera.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class SmoothLookAt : public Behaviour {
public:
    // Scene references.
    Ref<Object> target;
    // Scene values.
    float damping = 6;  // how quickly the view catches up (per second)
    bool smooth = true;

    static void describe(ClassBuilder<SmoothLookAt>& c);
    void late_frame() override;
};

}  // namespace td
