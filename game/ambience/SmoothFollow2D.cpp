/*
 * Eases an object toward a target's x and z every frame, while a separate repeating call switches
 * the object's mesh on or off. The two paths share only the target reference, and each returns
 * early if a reference it needs is empty.
 */
#include "game/ambience/SmoothFollow2D.h"

#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/render/SceneComponents.h"

namespace td {

namespace {

// The mesh's visibility is decided once a second.
constexpr float kCheckInterval = 1;
// Bounds of the scene values: seconds and world units.
constexpr double kMaxSmoothTime = 1000;
constexpr double kMaxDistance = 100000;

}  // namespace

void SmoothFollow2D::describe(ClassBuilder<SmoothFollow2D>& c) {
    c.field("target", &SmoothFollow2D::target).required();
    c.field("centerObject", &SmoothFollow2D::centerObject).required();
    c.field("smoothTime", &SmoothFollow2D::smoothTime).range(0, kMaxSmoothTime);
    c.field("waterActiveVal", &SmoothFollow2D::waterActiveVal).range(0, kMaxDistance);
    c.state("velocity", &SmoothFollow2D::velocity);
    c.op("calculateDistance", &SmoothFollow2D::calculateDistance);
}

void SmoothFollow2D::started() {
    meshObj = object().get_component<MeshRenderer>();
    invoke_repeating(&SmoothFollow2D::calculateDistance, kCheckInterval, kCheckInterval);
}

void SmoothFollow2D::frame() {
    transforming();
}

void SmoothFollow2D::transforming() {
    if (!target) return;
    Vec3 p = object().position();
    const Vec3 goal = target->position();
    // Each axis keeps its own velocity component from frame to frame; resetting or sharing them
    // would upset the easing.
    p.x = smooth_damp(p.x, goal.x, velocity.x, smoothTime, dt());
    p.z = smooth_damp(p.z, goal.z, velocity.z, smoothTime, dt());
    object().set_position(p);
}

void SmoothFollow2D::calculateDistance() {
    if (!target || !centerObject || !meshObj) return;
    // Measured from target to centre, not from this object. With the default 800, a distance of
    // exactly 800 hides the mesh and 801 shows it.
    const float d = distance(target->position(), centerObject->position());
    meshObj->set_enabled(d > waterActiveVal);
}

}  // namespace td
