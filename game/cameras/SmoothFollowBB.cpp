/*
 * Both cameras recompute their place from the target's current pose in late_frame(), unsmoothed,
 * and only then turn to face it.
 */
#include "game/cameras/SmoothFollowBB.h"

#include "platform/core/Object.h"

namespace td {

namespace {

// SmoothFollowBB1 looks up at its target from this far below it.
constexpr float kBelow = 7;

}  // namespace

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
    // Subtracted below, so the world shift acts with reversed sign: RotationY = -5 raises the
    // camera by 5.
    const Vec3 offset =
        target->forward().normalized() * float(distance) + Vec3{RotationX, RotationY, RotationZ};
    object().set_position(aim - offset);
    object().look_at(aim);
}

void SmoothFollowBB1::describe(ClassBuilder<SmoothFollowBB1>& c) {
    c.field("target", &SmoothFollowBB1::target);
    c.field("distance", &SmoothFollowBB1::distance);
}

void SmoothFollowBB1::late_frame() {
    if (!target) return;
    const Vec3 aim = target->position();
    // Added here, not subtracted: a target at the origin with forward (0, 0, 1) and distance 10
    // gives (0, -7, 10).
    object().set_position(aim + target->forward().normalized() * float(distance) +
                          Vec3{0, -kBelow, 0});
    object().look_at(aim);
}

}  // namespace td
