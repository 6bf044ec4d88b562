#pragma once
// A camera held at a fixed offset from its target: `distance` behind it along the target's
// heading and a further world offset (RotationX/Y/Z, an offset despite the names), looking at
// the target. Moves after all other per-frame work, so it sees where the target ended up.
#include "game/state/PoseWrites.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

namespace td {

class Object;

class SmoothFollowBB : public Behaviour {
public:
    Ref<Object> target;  // unset: the camera stays where it is
    int distance = 10;
    float RotationX = 0;
    float RotationY = 0;
    float RotationZ = 0;

    static void describe(ClassBuilder<SmoothFollowBB>& c);
    void late_frame() override;

private:
    LookRotation look;
    // What the last run followed, and the camera as that run left it.
    SeenVersion target_seen, camera_seen;
    int last_distance = 0;
    Vec3 last_extra;
};

// A camera ahead of its target by `distance` along its heading and 7 units below it, looking
// back up at it.
class SmoothFollowBB1 : public Behaviour {
public:
    Ref<Object> target;
    int distance = 10;

    static void describe(ClassBuilder<SmoothFollowBB1>& c);
    void late_frame() override;

private:
    LookRotation look;
};

}  // namespace td
