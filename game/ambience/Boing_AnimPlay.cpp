/*
 * Polls a class-wide flag each frame and starts the landing clip on the player found in `started`.
 */
#include "game/ambience/Boing_AnimPlay.h"

#include "platform/anim/Animation.h"
#include "platform/core/Object.h"

namespace td {

void Boing_AnimPlay::describe(ClassBuilder<Boing_AnimPlay>& c) {
    c.field("landingClip", &Boing_AnimPlay::landingClip);
    c.class_value("Landing_anim_check", &Boing_AnimPlay::Landing_anim_check, false);
}

void Boing_AnimPlay::started() {
    anim = object().get_component<Animation>();
}

void Boing_AnimPlay::frame() {
    if (!Landing_anim_check) return;
    if (anim) anim->play(landingClip);
    // Cleared even without a player; the first instance to see the flag uses it up for all others.
    Landing_anim_check = false;
}

}  // namespace td
