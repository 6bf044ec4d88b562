#pragma once
// The gameplay camera behind the chosen airplane: it follows the airplane's heading and height
// with damping, stays `distance` behind and `height` above it, and looks at it. The crash
// detection disables it, so that the camera stays where it was while the airplane falls.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Object;

class SmoothFollowPlane : public Behaviour {
public:
    // Scene references.
    std::vector<Ref<Object>> all_target;  // entry i: what to follow when airplane i is chosen

    // Scene values.
    float distance = 10;        // behind the target, on the horizontal plane
    float height = 5;           // above the target
    float heightDamping = 2;    // per second: how fast the camera's height follows
    float rotationDamping = 3;  // per second: how fast the camera's heading follows

    static void describe(ClassBuilder<SmoothFollowPlane>& c);
    void started() override;     // takes the chosen airplane's entry of all_target
    void late_frame() override;  // after the airplane has moved for this frame

    // Run-time state (public: the mission's tests read what is followed).
    Ref<Object> target;  // chosen at scene start; unset: nothing moves
};

}  // namespace td
