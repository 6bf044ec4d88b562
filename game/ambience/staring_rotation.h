#pragma once
// A steering wheel that follows the virtual joystick when a scene calls staring_movement():
// it turns by the stick's sideways deflection and slides by its forward one.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Aircraft_Handle;

class staring_rotation : public Behaviour {
public:
    // Scene references.
    Ref<Aircraft_Handle> aH;  // the virtual joystick (its deflections are class-wide)

    static void describe(ClassBuilder<staring_rotation>& c);

    // Turns by (0, 0, -x) degrees, then moves by (0, 0, y) units, (x, y) being the stick.
    void staring_movement();
};

}  // namespace td
