/*
 * Speeds up one clip and plays it once, at start.
 */
#include "game/ambience/CarStart_anim.h"

#include "platform/anim/Animation.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"

namespace td {

void CarStart_anim::started() {
    anim = object().get_component<Animation>();
    if (anim) {
        // A missing state skips only the speed change; play is still called.
        if (AnimationState* s = anim->find_state("Wings_close")) s->speed = 10;
        anim->play("Wings_close");
    }
    log().game("animplay");
}

}  // namespace td
