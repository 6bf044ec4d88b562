#pragma once
// Folds the wings fast when the scene starts: plays "Wings_close" at ten times its speed on
// the object's animation player.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Animation;

class CarStart_anim : public Behaviour {
public:
    static void describe(ClassBuilder<CarStart_anim>&) {}
    void started() override;

private:
    Ref<Animation> anim;  // the object's own player
};

}  // namespace td
