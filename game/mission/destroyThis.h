#pragma once
// An effect holder (the explosion, the splash) that removes itself 6 s after it starts.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class destroyThis : public Behaviour {
public:
    static void describe(ClassBuilder<destroyThis>& c);
    void started() override;

    // Delayed call.
    void destroyMe();
};

}  // namespace td
