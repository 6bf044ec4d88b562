#pragma once
// The gameplay camera behind the chosen airplane: it follows the airplane's heading and height
// with damping, stays `distance` behind and `height` above it, and looks at it. The crash
// detection disables it, so that the camera stays where it was while the airplane falls.
#include <vector>

#include "game/state/PoseWrites.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Object;

class SmoothFollowPlane : public Behaviour {
public:
    std::vector<Ref<Object>> all_target;  // entry i: what to follow when airplane i is chosen
    Ref<Object> target;                   // chosen at scene start; unset: nothing moves
    float distance = 10;
    float height = 5;
    float heightDamping = 2;
    float rotationDamping = 3;

    static void describe(ClassBuilder<SmoothFollowPlane>& c);
    void started() override;
    void late_frame() override;

private:
    EulerAngles target_angles, own_angles;
    EulerRotation heading_rotation;
    LookRotation look;
};

}  // namespace td
