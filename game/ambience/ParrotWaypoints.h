#pragma once
// Marks a parrot's flight path; scenes attach it, and it has no behaviour of its own.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class ParrotWaypoints : public Behaviour {
public:
    static void describe(ClassBuilder<ParrotWaypoints>&) {}
};

}  // namespace td
