#pragma once
// The altimeter readout beside the speed: the chosen airplane's height above the sea, in whole
// metres ("ALT 120 m"), written to a HUD label every frame.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Text;

class Altimeter : public Behaviour {
public:
    // Scene references.
    Ref<Text> readout;
    // Scene values.
    float sea_level = 0;  // the height the readout counts from
    // Run-time state.
    int altitude = 0;  // metres, last written

    static void describe(ClassBuilder<Altimeter>& c);
    void late_frame() override;
};

}  // namespace td
