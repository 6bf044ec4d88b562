#pragma once
// Turns its object by 5 degrees a frame about its own z axis (clockwise seen from the front).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class rotate_me : public Behaviour {
public:
    static void describe(ClassBuilder<rotate_me>&) {}
    void frame() override;
};

}  // namespace td
