#include "game/cameras/SmoothFollowBB.h"

#include "game/state/PoseWrites.h"
#include "platform/core/Object.h"

namespace td {

void SmoothFollowBB::describe(ClassBuilder<SmoothFollowBB>& c) {
    c.field("target", &SmoothFollowBB::target);
    c.field("distance", &SmoothFollowBB::distance);
    c.field("RotationX", &SmoothFollowBB::RotationX);
    c.field("RotationY", &SmoothFollowBB::RotationY);
    c.field("RotationZ", &SmoothFollowBB::RotationZ);
}

void SmoothFollowBB::late_frame() {
    if (!target) return;
    const Vec3 aim = target->position();
    const Vec3 offset =
        target->forward().normalized() * float(distance) + Vec3{RotationX, RotationY, RotationZ};
    object().set_position(aim - offset);
    write_look_at(object(), object().position(), aim, look);
}

void SmoothFollowBB1::describe(ClassBuilder<SmoothFollowBB1>& c) {
    c.field("target", &SmoothFollowBB1::target);
    c.field("distance", &SmoothFollowBB1::distance);
}

void SmoothFollowBB1::late_frame() {
    if (!target) return;
    const Vec3 aim = target->position();
    object().set_position(aim + target->forward().normalized() * float(distance) + Vec3{0, -7, 0});
    write_look_at(object(), object().position(), aim, look);
}

}  // namespace td
