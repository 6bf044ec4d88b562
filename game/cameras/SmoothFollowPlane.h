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
    struct Settings {
        float distance = 0, height = 0, heightDamping = 0, rotationDamping = 0, dt = 0;
        bool same(const Settings& o) const {
            return same_bits(distance, o.distance) && same_bits(height, o.height) &&
                   same_bits(heightDamping, o.heightDamping) &&
                   same_bits(rotationDamping, o.rotationDamping) && same_bits(dt, o.dt);
        }
    };
    // What the last run followed, with what; the camera after a run that moved nothing.
    SeenVersion target_seen, still_seen;
    Settings last_settings;
    EulerAngles target_angles, own_angles;
    EulerRotation heading_rotation;
    LookRotation look;
};

}  // namespace td
