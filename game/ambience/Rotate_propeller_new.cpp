#include "game/ambience/Rotate_propeller_new.h"

#include "game/state/Profile.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/Prefs.h"

namespace td {

void Rotate_propeller_new::describe(ClassBuilder<Rotate_propeller_new>& c) {
    c.field("speed_Rot", &Rotate_propeller_new::speed_Rot);
    c.field("x", &Rotate_propeller_new::x);
    c.field("y", &Rotate_propeller_new::y);
    c.field("z", &Rotate_propeller_new::z);
}

void Rotate_propeller_new::started() {
    runtime().prefs().set_int(profile::kFailed, 0);
}

void Rotate_propeller_new::frame() {
    if (runtime().prefs().get_int(profile::kFailed) != 0) return;
    if (x)
        object().rotate(Vec3::right(), speed_Rot);
    else if (y)
        object().rotate(Vec3::up(), speed_Rot);
    else if (z)
        object().rotate(Vec3::forward(), speed_Rot);
}

}  // namespace td
