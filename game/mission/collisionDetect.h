#pragma once
// Crash detection on the airplane. For now only its class-wide record of the last crash, which
// the mission manager reads to choose the failed dialog's banner.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class collisionDetect : public Behaviour {
public:
    static inline bool isWaterDetected = false;
    static inline bool environment_collision = false;

    static void describe(ClassBuilder<collisionDetect>& c) {
        c.class_value("isWaterDetected", &collisionDetect::isWaterDetected);
        c.class_value("environment_collision", &collisionDetect::environment_collision);
    }
};

}  // namespace td
