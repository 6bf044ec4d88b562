#pragma once
// Two cameras held at a fixed offset from their target, looking at it. Both move after all
// other per-frame work, so they see where the target ended up, and only while `target` is set.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

namespace td {

class Object;

// `distance` behind the target along its heading, shifted by a further world offset
// (RotationX/Y/Z: an offset despite the names).
class SmoothFollowBB : public Behaviour {
public:
    // Scene references.
    Ref<Object> target;  // unset: the camera stays where it is

    // Scene values.
    int distance = 10;    // along the target's forward direction; negative: ahead of it
    float RotationX = 0;  // world offset, x
    float RotationY = 0;  // world offset, y
    float RotationZ = 0;  // world offset, z

    static void describe(ClassBuilder<SmoothFollowBB>& c);
    void late_frame() override;
};

// `distance` ahead of its target along its heading and 7 units below it, looking back up at it.
class SmoothFollowBB1 : public Behaviour {
public:
    // Scene references.
    Ref<Object> target;  // unset: the camera stays where it is

    // Scene values.
    int distance = 10;  // along the target's forward direction

    static void describe(ClassBuilder<SmoothFollowBB1>& c);
    void late_frame() override;
};

}  // namespace td
