#pragma once
// Beside the out-of-area warning: while the airplane is outside the mission area (the flight
// model's area check is adding up time outside), an arrow points the way back to the area's
// centre and a line counts down the seconds left before the mission fails.
//
// The time outside grows by one frame time per area check (every 0.1 s) and fails the mission
// past 5, so the seconds left are (5 - time outside) x 0.1 / frame time.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Text;

class AreaGuide : public Behaviour {
public:
    // Scene references.
    Ref<Object> arrow;    // a HUD image turned toward the area's centre
    Ref<Text> countdown;  // "FAILS IN 24 s"
    // Scene values.
    float fail_after = 5;  // time outside at which the area check fails the mission
    // Run-time state.
    bool outside = false;       // the area check ran outside the area lately
    int seconds_left = 0;       // before the mission fails
    float last_outside = 0;     // the flight model's time outside, last frame
    float since_growth = 1e9f;  // seconds since it last grew

    static void describe(ClassBuilder<AreaGuide>& c);
    void late_frame() override;
};

}  // namespace td
