#pragma once
// A propeller that spins about its own z axis by a fixed amount each frame, and stops while the
// saved "Failed" says the airplane of the mission has crashed. Its start clears "Failed", so a
// restarted or new mission spins again.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class RotateProperller : public Behaviour {
public:
    // Scene values.
    float speed = 0;  // degrees per frame

    static void describe(ClassBuilder<RotateProperller>& c);
    void started() override;
    void frame() override;
};

}  // namespace td
