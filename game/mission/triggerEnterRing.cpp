#include "game/mission/triggerEnterRing.h"

#include "game/cameras/SmoothFollowPlane.h"
#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "game/state/SceneRefs.h"
#include "platform/anim/SmoothFollow.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/render/SceneComponents.h"

namespace td {

namespace {
// Game time after the strike: the controls come back, then the view goes back to the gameplay
// camera and the intro is removed.
constexpr float kControlsDelay = 0.5f;
constexpr float kHandBackDelay = 0.8f;
}  // namespace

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
    collide_once = false;
    // The intro stays where it is in the world while the airplane flies on.
    if (Object* intro = segull_obj.get()) intro->detach();
    runtime().remove(other.object());
    invoke(&triggerEnterRing::destroy_seg, kHandBackDelay);
    show(activate_SmokeTrail, true);
    HeliController::isPlane_hitted = true;
    invoke(&triggerEnterRing::time_scale, kControlsDelay);
}

void triggerEnterRing::time_scale() {
    runtime().time().time_scale = 1;
    show(game_play, true);
    show(joystick, true);
    if (Game_Manager* gm = Game_Manager::instance.get()) gm->intro_ended();
}

void triggerEnterRing::destroy_seg() {
    if (Camera* cam = main_camera.get()) {
        Object& o = cam->object();
        if (auto* follow = o.get_component<SmoothFollow>()) follow->set_enabled(true);
        if (auto* follow = o.get_component<SmoothFollowPlane>()) follow->set_enabled(true);
        // One camera at a time: a camera chosen during the intro gives way.
        const Game_Manager* gm = Game_Manager::instance.get();
        if (HeliController* h = gm ? gm->flight() : nullptr) h->take_view(cam);
        cam->set_enabled(true);
    }
    if (Object* intro = segull_obj.get()) runtime().remove(*intro);
    runtime().remove(object());
}

}  // namespace td
