#include "game/ambience/Rotate_propeller_new.h"

#include "game/state/Profile.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {
// Beyond half a turn a frame the spin would read as the other way round.
constexpr double kMaxStep = 180;
}  // namespace

void Rotate_propeller_new::describe(ClassBuilder<Rotate_propeller_new>& c) {
    c.field("speed_Rot", &Rotate_propeller_new::speed_Rot).range(-kMaxStep, kMaxStep);
    c.field("x", &Rotate_propeller_new::x);
    c.field("y", &Rotate_propeller_new::y);
    c.field("z", &Rotate_propeller_new::z);
}

void Rotate_propeller_new::started() {
    runtime().prefs().set_int(profile::kFailed, 0);
}

void Rotate_propeller_new::frame() {
    // A crash of the mission's airplane stops it for good.
    if (runtime().prefs().get_int(profile::kFailed) != 0) return;
    Vec3 axis;
    if (x)
        axis = Vec3::right();
    else if (y)
        axis = Vec3::up();
    else if (z)
        axis = Vec3::forward();
    else
        return;
    object().rotate(axis, speed_Rot);
}

}  // namespace td
