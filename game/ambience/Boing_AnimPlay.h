#pragma once
// Plays a landing clip on the object's animation player once, whenever the class-wide
// `Landing_anim_check` has been set (nothing in the game sets it; scenes and tests may).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Animation;

class Boing_AnimPlay : public Behaviour {
public:
    // Scene values.
    std::string landingClip;  // the clip's name

    // Class-wide values.
    static inline bool Landing_anim_check = false;

    static void describe(ClassBuilder<Boing_AnimPlay>& c);
    void started() override;
    void frame() override;

private:
    Ref<Animation> anim;  // the object's own player
};

}  // namespace td
