/*
 * Turns its object toward a target each frame, at once or by a damped step, and leaves the
 * rotation alone when there is no target or no direction to it.
 */
#include "platform/anim/SmoothLookAt.h"

#include "platform/core/Object.h"
#include "platform/math/Quat.h"

namespace td {

void SmoothLookAt::describe(ClassBuilder<SmoothLookAt>& c) {
    c.field("target", &SmoothLookAt::target);
    c.field("damping", &SmoothLookAt::damping).range(0, 1000);
    c.field("smooth", &SmoothLookAt::smooth);
}

void SmoothLookAt::late_frame() {
    Object* t = target.get();
    if (!t) return;
    const Vec3 to = t->position() - object().position();
    // Standing on the target leaves no direction to look in.
    if (to.length() < 1e-6f) return;
    if (!smooth) {
        object().look_at(t->position());
        return;
    }
    const Quat want = Quat::look_rotation(to);
    // Damping 6 at 0.02 s covers 0.12 of the remaining turn.
    object().set_rotation(slerp(object().rotation(), want, damping * dt()));
}

}  // namespace td
