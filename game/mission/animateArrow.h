#pragma once
// Two direction arrows that blink in turn every 0.7 s; `Arrow2` shows first.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class MeshRenderer;

class animateArrow : public Behaviour {
public:
    // Scene references.
    Ref<MeshRenderer> Arrow1;
    Ref<MeshRenderer> Arrow2;
    // Run-time state.
    bool isActive = true;

    static void describe(ClassBuilder<animateArrow>& c);
    void started() override;

    // Repeating delayed call.
    void animate_Arrow();
};

}  // namespace td
