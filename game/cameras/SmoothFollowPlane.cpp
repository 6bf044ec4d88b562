#include "game/cameras/SmoothFollowPlane.h"

#include "game/state/PoseWrites.h"
#include "game/store/Store_Manager.h"
#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"

namespace td {

void SmoothFollowPlane::describe(ClassBuilder<SmoothFollowPlane>& c) {
    c.field("all_target", &SmoothFollowPlane::all_target);
    c.field("target", &SmoothFollowPlane::target);
    c.field("distance", &SmoothFollowPlane::distance);
    c.field("height", &SmoothFollowPlane::height);
    c.field("heightDamping", &SmoothFollowPlane::heightDamping);
    c.field("rotationDamping", &SmoothFollowPlane::rotationDamping);
}

void SmoothFollowPlane::started() {
    const int n = Store_Manager::plane_number;
    // The store selects 0..3; an index the list does not hold leaves the camera where it is.
    if (n >= 0 && n <= 6 && size_t(n) < all_target.size()) target = all_target[size_t(n)];
}

void SmoothFollowPlane::late_frame() {
    if (!target) return;
    const float t = dt();
    const Vec3 aim = target->position();
    const float wanted_heading = target_angles(target->rotation()).y;
    const float wanted_height = aim.y + height;

    const float heading =
        lerp_angle(own_angles(object().rotation()).y, wanted_heading, rotationDamping * t);
    const float h = lerp(object().position().y, wanted_height, heightDamping * t);

    Vec3 p = aim - heading_rotation({0, heading, 0}) * Vec3::forward() * distance;
    p.y = h;
    object().set_position(p);
    write_look_at(object(), object().position(), aim, look);
}

}  // namespace td
