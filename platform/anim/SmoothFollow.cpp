/*
 * Trails a target once a frame: heading and height are eased separately, the position is built
 * from both, and the object is then turned to face the target. With no target it stays where it
 * is.
 */
#include "platform/anim/SmoothFollow.h"

#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"

namespace td {

void SmoothFollow::describe(ClassBuilder<SmoothFollow>& c) {
    c.field("target", &SmoothFollow::target);
    c.field("distance", &SmoothFollow::distance);
    c.field("height", &SmoothFollow::height);
    c.field("heightDamping", &SmoothFollow::heightDamping).range(0, 1000);
    c.field("rotationDamping", &SmoothFollow::rotationDamping).range(0, 1000);
}

void SmoothFollow::late_frame() {
    Object* t = target.get();
    if (!t) return;
    const float step = dt();
    const Vec3 goal = t->position();

    // Only the heading and the height ease; the distance behind is kept exactly.
    const float heading = lerp_angle(object().euler().y, t->euler().y, rotationDamping * step);
    // With heightDamping 2 and a step of 0.02 s, this frame closes 0.04 of the height gap.
    const float y = lerp(object().position().y, goal.y + height, heightDamping * step);

    Vec3 p = goal - Quat::from_euler(0, heading, 0) * Vec3::forward() * distance;
    // Replaces the height that came from goal, so only the eased height counts.
    p.y = y;
    object().set_position(p);
    object().look_at(goal);
}

}  // namespace td
