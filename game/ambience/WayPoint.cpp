/*
 * Steers an object along a list in two loops: the physics step eases the heading toward the
 * current waypoint, and the frame turns that heading into motion, facing and the arrival test.
 * They share currentHeading and targetwaypoint. started() comes first, since it resets the index
 * and chooses between body and transform.
 */
#include "game/ambience/WayPoint.h"

#include "platform/core/Object.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

namespace td {

void WayPoint::describe(ClassBuilder<WayPoint>& c) {
    c.field("waypoints", &WayPoint::waypoints);
    c.field("waypointRadius", &WayPoint::waypointRadius);
    c.field("damping", &WayPoint::damping);
    c.field("loop", &WayPoint::loop);
    c.field("speed", &WayPoint::speed);
    c.field("faceHeading", &WayPoint::faceHeading);
    c.field("targetwaypoint", &WayPoint::targetwaypoint);
}

void WayPoint::started() {
    // The first motion is the way the object faces, then bends toward the waypoint.
    currentHeading = object().forward();
    if (waypoints.empty()) {
        log().game("No waypoints on " + object().name);
        set_enabled(false);
    }
    targetwaypoint = 0;
    rigidmember = object().get_component<Rigidbody>();
    useRigidbody = bool(rigidmember);
}

Object* WayPoint::current_waypoint() const {
    // Covers an empty list as well; both callers take null as nothing to do.
    if (targetwaypoint < 0 || targetwaypoint >= int(waypoints.size())) return nullptr;
    return waypoints[targetwaypoint].get();
}

void WayPoint::physics_step() {
    Object* wp = current_waypoint();
    if (!wp) return;
    targetHeading = waypoint_position(*wp) - object().position();
    // With damping 0.1 and a step of 0.02 s, the heading closes 0.2% of the gap.
    currentHeading = lerp(currentHeading, targetHeading, damping * dt());
}

void WayPoint::frame() {
    Object* wp = current_waypoint();
    if (!wp) return;
    if (useRigidbody && rigidmember)
        rigidmember->set_velocity(currentHeading * speed);
    else
        object().translate(currentHeading * dt() * speed, Space::World);
    // Turning leaves the position as it is: read once.
    const Vec3 here = object().position();
    // A zero heading gives no direction to look in, so the rotation stays.
    if (faceHeading && currentHeading.sqr_length() > 0)
        write_look_at(object(), here, here + currentHeading, facing);

    if (distance(here, waypoint_position(*wp)) > waypointRadius) return;
    // With three waypoints, index 2 becomes 3 here, fails the test and goes back to 0.
    if (++targetwaypoint < int(waypoints.size())) return;
    targetwaypoint = 0;
    if (!loop) set_enabled(false);
}

}  // namespace td
