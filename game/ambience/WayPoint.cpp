/*
 * Steers an object through a list of points. The physics step eases a heading toward the offset to
 * the current point, and the frame step moves the object along that heading and advances the index
 * on arrival. Both get the point from one bounds-checked lookup and do nothing when it returns
 * null.
 */
#include "game/ambience/WayPoint.h"

#include "platform/core/Object.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

namespace td {

namespace {

// Bounds of the scene values: world units, and rates per second.
constexpr double kMaxRadius = 10000;
constexpr double kMaxRate = 1000;

}  // namespace

void WayPoint::describe(ClassBuilder<WayPoint>& c) {
    c.field("waypoints", &WayPoint::waypoints);
    c.field("waypointRadius", &WayPoint::waypointRadius).range(0, kMaxRadius);
    c.field("damping", &WayPoint::damping).range(0, kMaxRate);
    c.field("loop", &WayPoint::loop);
    c.field("speed", &WayPoint::speed).range(-kMaxRate, kMaxRate);
    c.field("faceHeading", &WayPoint::faceHeading);
    c.state("targetHeading", &WayPoint::targetHeading);
    c.state("currentHeading", &WayPoint::currentHeading);
    c.state("targetwaypoint", &WayPoint::targetwaypoint);
    c.state("useRigidbody", &WayPoint::useRigidbody);
}

void WayPoint::started() {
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
    if (targetwaypoint < 0 || targetwaypoint >= int(waypoints.size())) return nullptr;
    return waypoints[targetwaypoint].get();
}

void WayPoint::physics_step() {
    Object* wp = current_waypoint();
    if (!wp) return;
    targetHeading = wp->position() - object().position();
    // With the default damping of 0.1 and a step of 0.02 s, the heading closes 0.002 of its gap to
    // the target.
    currentHeading = lerp(currentHeading, targetHeading, damping * dt());
}

void WayPoint::frame() {
    Object* wp = current_waypoint();
    if (!wp) return;
    // A body takes a velocity per second, so dt is left out here; the direct move has to scale by
    // it.
    if (useRigidbody && rigidmember)
        rigidmember->set_velocity(currentHeading * speed);
    else
        object().translate(currentHeading * dt() * speed, Space::World);
    const Vec3 here = object().position();
    if (faceHeading) object().look_at(here + currentHeading);

    if (distance(here, wp->position()) > waypointRadius) return;
    // With three points, reaching the last raises the index from 2 to 3, which falls through to
    // the reset.
    if (++targetwaypoint < int(waypoints.size())) return;
    targetwaypoint = 0;
    if (!loop) set_enabled(false);
}

}  // namespace td
