#include "game/cameras/SmoothFollowPlane.h"

#include "game/state/Choices.h"
#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"

namespace td {

namespace {

// Farthest a scene may hold the camera from the airplane, behind or above.
constexpr double kMaxOffset = 1000;
// Damping rates beyond this settle within one frame anyway (the factor is clamped to 1).
constexpr double kMaxDamping = 1000;

}  // namespace

void SmoothFollowPlane::describe(ClassBuilder<SmoothFollowPlane>& c) {
    c.field("all_target", &SmoothFollowPlane::all_target);
    c.field("distance", &SmoothFollowPlane::distance).range(0, kMaxOffset);
    c.field("height", &SmoothFollowPlane::height).range(-kMaxOffset, kMaxOffset);
    c.field("heightDamping", &SmoothFollowPlane::heightDamping).range(0, kMaxDamping);
    c.field("rotationDamping", &SmoothFollowPlane::rotationDamping).range(0, kMaxDamping);
    c.state("target", &SmoothFollowPlane::target);
}

void SmoothFollowPlane::started() {
    // An index the list does not hold leaves the camera where the scene put it.
    const int n = chosen_airplane();
    if (n >= 0 && size_t(n) < all_target.size()) target = all_target[size_t(n)];
}

void SmoothFollowPlane::late_frame() {
    if (!target) return;
    Object& camera = object();
    const Vec3 aim = target->position();
    const float wanted_heading = target->euler().y;
    const float wanted_height = aim.y + height;

    const float heading = lerp_angle(camera.euler().y, wanted_heading, rotationDamping * dt());
    const float h = lerp(camera.position().y, wanted_height, heightDamping * dt());

    Vec3 p = aim - Quat::from_euler({0, heading, 0}) * Vec3::forward() * distance;
    p.y = h;
    camera.set_position(p);
    camera.look_at(aim);
}

}  // namespace td
