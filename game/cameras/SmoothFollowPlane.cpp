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
    const Object* tg = target.get();
    if (!tg) return;
    Object& o = object();
    const float t = dt();
    // The same target pose, settings and frame time as at a last run that moved nothing, and
    // the camera not moved since: this run would move nothing either.
    const Settings now{distance, height, heightDamping, rotationDamping, t};
    const uint64_t tv = tg->world_version();
    const uint64_t before = o.world_version();
    if (target_seen.same(*tg, tv) && still_seen.same(o, before) && now.same(last_settings)) return;

    const Vec3 aim = tg->position();
    const float wanted_heading = target_angles(tg->rotation()).y;
    const float wanted_height = aim.y + height;

    const float heading =
        lerp_angle(own_angles(o.rotation()).y, wanted_heading, rotationDamping * t);
    const float h = lerp(o.position().y, wanted_height, heightDamping * t);

    Vec3 p = aim - heading_rotation({0, heading, 0}) * Vec3::forward() * distance;
    p.y = h;
    o.set_position(p);
    write_look_at(o, o.position(), aim, look);

    target_seen.see(*tg, tv);
    last_settings = now;
    // The camera eases, so a run that moved it is no proof that the next one would not.
    if (o.world_version() == before)
        still_seen.see(o, before);
    else
        still_seen.forget();
}

}  // namespace td
