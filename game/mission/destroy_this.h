#pragma once
// A route marker. For now only its class-wide count of marker entries since the last marker
// started, which decides the Ring Slalom landing and the failed dialog's banner.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class destroy_this : public Behaviour {
public:
    static inline int CheckPoint_counter = 0;

    static void describe(ClassBuilder<destroy_this>& c) {
        c.class_value("CheckPoint_counter", &destroy_this::CheckPoint_counter);
    }
};

}  // namespace td
