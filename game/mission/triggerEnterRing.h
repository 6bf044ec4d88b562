#pragma once
// The bird strike: the trigger on the airplane's nose where the seagull of the intro meets it.
// The strike jolts the airplane, shows the smoke trail, and a little later ends the slow
// motion, shows the controls and hands the view back to the gameplay camera.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Camera;

class triggerEnterRing : public Behaviour {
public:
    // Scene references.
    Ref<Object> activate_SmokeTrail;
    Ref<Object> segull_obj;   // the intro: the seagull and its camera
    Ref<Camera> main_camera;  // the gameplay camera with its follow behaviour
    Ref<Object> game_play;    // the in-flight controls
    Ref<Object> joystick;
    // Run-time state.
    bool collide_once = true;  // armed

    static void describe(ClassBuilder<triggerEnterRing>& c);
    void trigger_enter(Collider& other) override;

    // Delayed calls: 0.5 s and 0.8 s of game time after the strike.
    void time_scale();
    void destroy_seg();
};

}  // namespace td
