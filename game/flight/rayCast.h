#pragma once
// The ground probe under the airplane: every 0.5 s a ray straight down from the probe object
// tells whether the ground below is water. A ray that hits nothing keeps the last answer; the
// probe rests once the mission has failed.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class rayCast : public Behaviour {
public:
    static inline bool isWater = false;

    static void describe(ClassBuilder<rayCast>& c);
    void started() override;

    // Delayed call, every 0.5 s.
    void raycaster();
};

}  // namespace td
