#pragma once
// Patrols a list of waypoints. The heading eases toward the offset to the current waypoint and
// is not normalised, so the mover slows as it closes in; a waypoint within `waypointRadius`
// counts as reached. After the last one it starts again at the first when `loop` is set, and
// otherwise stops driving the object (a body keeps its last velocity).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

class Rigidbody;

class WayPoint : public Behaviour {
public:
    // Scene references.
    std::vector<Ref<Object>> waypoints;  // the points to visit, in order
    // Scene values.
    float waypointRadius = 1.5f;
    float damping = 0.1f;  // turn rate of the heading, per second
    bool loop = false;
    float speed = 2;  // multiplier of the heading
    bool faceHeading = true;

    // Run-time state.
    Vec3 targetHeading;   // offset from the object to the current waypoint
    Vec3 currentHeading;  // the smoothed heading, also the velocity's direction
    int targetwaypoint = 0;
    bool useRigidbody = false;
    Ref<Rigidbody> rigidmember;

    static void describe(ClassBuilder<WayPoint>& c);
    void started() override;
    void physics_step() override;  // eases the heading toward the waypoint
    void frame() override;         // moves, faces the heading, moves on at the waypoint

private:
    Object* current_waypoint() const;
};

}  // namespace td
