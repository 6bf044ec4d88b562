/*
 * Applies the joystick's class-wide deflection to the object as increments: a stick held to one
 * side turns the object further with each call, and a centred one leaves it alone.
 */
#include "game/ambience/staring_rotation.h"

#include "game/flight/Aircraft_Handle.h"
#include "platform/core/Object.h"

namespace td {

void staring_rotation::describe(ClassBuilder<staring_rotation>& c) {
    c.field("aH", &staring_rotation::aH);
    c.op("staring_movement", &staring_rotation::staring_movement);
}

void staring_rotation::staring_movement() {
    const Vec2 stick = Aircraft_Handle::position;
    object().rotate(Vec3{0, 0, -stick.x});
    object().translate(Vec3{0, 0, stick.y});
}

}  // namespace td
