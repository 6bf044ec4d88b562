#pragma once
// Near the ground a camera keeps the orientation it started with: at a height of 20 or less its
// local angles go back to those of scene start every frame; higher up it is left alone.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec3.h"

namespace td {

class CamController : public Behaviour {
public:
    // Run-time state.
    Vec3 startPos;  // local Euler angles at scene start

    static void describe(ClassBuilder<CamController>& c);
    void started() override;
    void frame() override;
};

}  // namespace td
