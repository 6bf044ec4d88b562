/*
 * Plays out a single strike in three steps: the contact itself, then two delayed calls.
 * trigger_enter accepts the first object tagged "segull", disarms itself and schedules both calls.
 * time_scale runs first, its delay being the shorter, and destroy_seg finishes by removing the
 * intro and this object.
 */
#include "game/mission/triggerEnterRing.h"

#include "game/cameras/SmoothFollowPlane.h"
#include "game/flight/HeliController.h"
#include "game/state/SceneRefs.h"
#include "platform/anim/SmoothFollow.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/render/SceneComponents.h"

namespace td {

void triggerEnterRing::describe(ClassBuilder<triggerEnterRing>& c) {
    c.field("activate_SmokeTrail", &triggerEnterRing::activate_SmokeTrail).required();
    c.field("segull_obj", &triggerEnterRing::segull_obj).required();
    c.field("main_camera", &triggerEnterRing::main_camera).required();
    c.field("game_play", &triggerEnterRing::game_play).required();
    c.field("joystick", &triggerEnterRing::joystick).required();
    c.state("collide_once", &triggerEnterRing::collide_once);
    c.op("time_scale", &triggerEnterRing::time_scale);
    c.op("destroy_seg", &triggerEnterRing::destroy_seg);
}

void triggerEnterRing::trigger_enter(Collider& other) {
    if (!collide_once || other.object().tag != "segull") return;
    // Disarmed before the effects, so a further contact in the 0.8 s until removal cannot schedule
    // the calls twice.
    collide_once = false;
    // The intro stays where it is in the world while the airplane flies on.
    if (Object* intro = segull_obj.get()) intro->detach();
    runtime().remove(other.object());
    invoke("destroy_seg", 0.8f);
    show(activate_SmokeTrail, true);
    HeliController::isPlane_hitted = true;
    invoke("time_scale", 0.5f);
}

void triggerEnterRing::time_scale() {
    runtime().time().time_scale = 1;
    show(game_play, true);
    show(joystick, true);
}

void triggerEnterRing::destroy_seg() {
    // The gameplay view is switched on before the intro, which holds the other camera, is removed.
    if (Camera* cam = main_camera.get()) {
        Object& o = cam->object();
        if (auto* follow = o.get_component<SmoothFollow>()) follow->set_enabled(true);
        if (auto* follow = o.get_component<SmoothFollowPlane>()) follow->set_enabled(true);
        cam->set_enabled(true);
    }
    // Detached at the strike, the intro no longer goes with the airplane and needs its own
    // removal.
    if (Object* intro = segull_obj.get()) runtime().remove(*intro);
    runtime().remove(object());
}

}  // namespace td
