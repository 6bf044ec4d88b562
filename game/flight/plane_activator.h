#pragma once
// The mission scene's activator. For now only what the flight model and the mission manager
// read: the class-wide instance, the hold control (pressed and released through pointer
// events) and the mission clock's verdict, which the mission timer step sets.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class plane_activator : public Behaviour {
public:
    // Class-wide values.
    static inline Ref<plane_activator> instance;
    static inline bool is_missionTimeOver = false;  // the mission clock ran out

    // Run-time state.

    bool buttonHold = false;

    static void describe(ClassBuilder<plane_activator>& c);
    void created() override;

    // Pointer down / up of the hold control.
    void pressed();
    void notpressed();
};

}  // namespace td
