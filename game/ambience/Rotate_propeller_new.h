#pragma once
// A propeller that spins about one of its own axes by a fixed amount each frame: x if `x` is
// set, else y, else z (only the first set axis counts). Like RotateProperller it stops while
// the saved "Failed" is not 0 and clears it when it starts.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Rotate_propeller_new : public Behaviour {
public:
    // Scene values.
    float speed_Rot = 0;  // degrees per frame
    bool x = false;
    bool y = false;
    bool z = false;

    static void describe(ClassBuilder<Rotate_propeller_new>& c);
    void started() override;
    void frame() override;
};

}  // namespace td
