#pragma once
// Marks a water surface that waves; scenes attach it, and it has no behaviour of its own.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class WaveAnimation : public Behaviour {
public:
    static void describe(ClassBuilder<WaveAnimation>&) {}
};

}  // namespace td
