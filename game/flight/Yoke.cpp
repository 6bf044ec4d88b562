/*
 * Eases a model toward the joystick by a slide and a turn, both measured from the pose it has when
 * the scene starts. started() records that pose before frame() uses it, and each frame rebuilds
 * position and rotation from it, so offsets do not pile up.
 */
#include "game/flight/Yoke.h"

#include "game/flight/Aircraft_Handle.h"
#include "platform/core/Object.h"
#include "platform/math/Mathf.h"

namespace td {

void Yoke::describe(ClassBuilder<Yoke>& c) {
    c.field("MaxPitchTranslationMeters", &Yoke::MaxPitchTranslationMeters);
    c.field("MaxRollDeflectionDegrees", &Yoke::MaxRollDeflectionDegrees).range(-180, 180);
    c.field("PitchAxis", &Yoke::PitchAxis);
    c.field("RollAxis", &Yoke::RollAxis);
    c.state("InitialPosition", &Yoke::InitialPosition);
    c.state("pitch", &Yoke::pitch);
    c.state("roll", &Yoke::roll);
}

void Yoke::started() {
    PitchAxis = PitchAxis.normalized();
    RollAxis = RollAxis.normalized();
    InitialPosition = object().local_position();
    InitialRotation = object().local_rotation();
}

void Yoke::frame() {
    const Vec2 stick = Aircraft_Handle::position;
    const float t = dt();
    // At full stick.y with 0.3 m of travel, a 0.02 s frame moves pitch from 0 to 0.006.
    pitch = lerp(pitch, stick.y * MaxPitchTranslationMeters, t);
    object().set_local_position(InitialPosition + PitchAxis * pitch);
    roll = lerp(roll, -(stick.x * MaxRollDeflectionDegrees), t);
    // Turned in its own frame: the turn follows the initial rotation.
    object().set_local_rotation(InitialRotation * Quat::angle_axis(roll, RollAxis));
}

}  // namespace td
