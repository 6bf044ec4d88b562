#pragma once
// Swaps a placeholder shadow for the real one a moment after its object is shown, and back to
// the placeholder each time it is shown again; hiding the object hides the real shadow.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class shadow_check : public Behaviour {
public:
    // Scene references.
    Ref<Object> shadow;    // the real shadow
    Ref<Object> shadow31;  // its placeholder
    // Scene values.
    float delay = 0.4f;  // seconds from being shown to the swap

    static void describe(ClassBuilder<shadow_check>& c);
    void started() override;
    void enabled() override;
    void disabled() override;

    // The delayed swap: placeholder off, real shadow on.
    void active();
};

}  // namespace td
