#pragma once
// The phone's acceleration relative to the posture it was held in when the scene started,
// offered class-wide. Nothing in the game moves by it; scene controls may re-take the reference.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

class AccelerometerCalibrator : public Behaviour {
public:
    // Class-wide values (they survive scene loads; each calibrator resets the reference).
    static inline Vec3 FirstInput;         // the reference acceleration
    static inline Vec3 CalliberatedInput;  // current acceleration minus FirstInput

    static void describe(ClassBuilder<AccelerometerCalibrator>& c);
    void started() override;
    void frame() override;

    // Takes the current acceleration as the new reference.
    void Calliberate();

private:
    Vec3 acceleration() const;
};

}  // namespace td
