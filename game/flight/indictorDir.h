#pragma once
// A direction arrow: each frame it turns about its z axis by the angle between the airplane's
// position (as a direction from the world origin) and a target's forward direction, less 90
// degrees. With several targets the last one decides.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

class indictorDir : public Behaviour {
public:
    // Scene references.
    Ref<Object> player_obj;  // the airplane
    std::vector<Ref<Object>> targets;
    // Run-time state.
    Vec3 player;         // the airplane's last position
    float angleVal = 0;  // the last angle, degrees

    static void describe(ClassBuilder<indictorDir>& c);
    void frame() override;
};

}  // namespace td
