#pragma once
// The ground probe under the airplane. For now only its class-wide reading: whether the ground
// below is water (the probe itself comes with surface sensing).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class rayCast : public Behaviour {
public:
    static inline bool isWater = false;

    static void describe(ClassBuilder<rayCast>& c);
};

}  // namespace td
