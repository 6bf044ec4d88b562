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
    const Object* t = target.get();
    if (!t) return;
    Object& o = object();
    // The same target pose and settings as at the last run, and the camera where that run left
    // it: the writes are settled by one run (the look starts from the position just set), so
    // they would change nothing.
    const Vec3 extra{RotationX, RotationY, RotationZ};
    const uint64_t tv = t->world_version();
    if (target_seen.same(*t, tv) && camera_seen.same(o, o.world_version()) &&
        distance == last_distance && same_bits(extra, last_extra))
        return;
    const Vec3 aim = t->position();
    const Vec3 offset = t->forward().normalized() * float(distance) + extra;
    o.set_position(aim - offset);
    write_look_at(o, o.position(), aim, look);
    target_seen.see(*t, tv);
    camera_seen.see(o, o.world_version());
    last_distance = distance;
    last_extra = extra;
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
