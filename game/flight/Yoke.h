#pragma once
// The cockpit's yoke model: slides along `PitchAxis` and turns about `RollAxis` with the
// joystick, smoothed toward the stick by the frame time.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace td {

class Yoke : public Behaviour {
public:
    // Scene values.
    float MaxPitchTranslationMeters = 0.3f;  // travel at full stick
    float MaxRollDeflectionDegrees = 30;     // turn at full stick
    Vec3 PitchAxis{0, 0.3f, 0};              // normalised when the scene starts
    Vec3 RollAxis{0, 0, 1};
    // Run-time state.
    Vec3 InitialPosition;
    Quat InitialRotation = Quat::identity();  // not listed: summaries have no rotations
    float pitch = 0;
    float roll = 0;

    static void describe(ClassBuilder<Yoke>& c);
    void started() override;
    void frame() override;
};

}  // namespace td
