#pragma once
// Marks a water mesh to be fitted to the waves; scenes attach it, and it has no behaviour of its
// own.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class WaveMeshAdjustment : public Behaviour {
public:
    static void describe(ClassBuilder<WaveMeshAdjustment>&) {}
};

}  // namespace td
