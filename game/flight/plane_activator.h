#pragma once
// The mission scene's activator. For now only what the flight model reads: the class-wide
// instance and the hold control, pressed and released through pointer events.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class plane_activator : public Behaviour {
public:
    static inline Ref<plane_activator> instance;

    bool buttonHold = false;

    static void describe(ClassBuilder<plane_activator>& c);
    void created() override;

    // Pointer down / up of the hold control.
    void pressed();
    void notpressed();
};

}  // namespace td
