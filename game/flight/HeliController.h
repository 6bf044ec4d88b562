#pragma once
// The airplane: turns the throttle slider and the virtual joystick into a scalar speed and three
// attitude angles, and moves the airplane by setting its transform (it travels along its own
// nose at a rate proportional to the speed). It keeps the airplane between the ground height
// and a ceiling, lets it fall when it stalls or stops on water, and drives the engine sound,
// the speed readout, the attitude indicator, the wing-fold animation, the ground shadow and
// two particle effects. One per airplane model; the mission manager enables the selected one.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

class Animation;
class AudioSource;
struct AudioClip;
class Camera;
class RectTransform;
class Rigidbody;
class Slider;
class Text;

class HeliController : public Behaviour {
public:
    // Scene references.
    Ref<Object> aircraft_obj;  // the model; its body falls, its rotation drives the indicator
    Ref<Object> Anim_Car;      // carries the wing clips "Wings_open" and "Wings_close"
    Ref<Animation> gearAnim;
    Ref<Animation> gearAnim2;
    std::vector<Ref<Camera>> All_camera;  // 0: in use at creation; 3: the fall camera
    Ref<Camera> mCameraObj;               // crash camera
    Ref<Camera> missionCompleteCamera;    // landing camera
    Ref<Slider> Throttle;
    Ref<AudioSource> engineAudio;
    std::vector<std::shared_ptr<AudioClip>> plane_audios;  // 0: the engine loop
    Ref<AudioSource> plane_fly;
    Ref<Object> speedText;  // carries the speed label
    Ref<Object> uiNeedle;
    Ref<Object> angleMeter;  // the attitude indicator (a RectTransform)
    Ref<Object> x1Btn;       // shown: boost off
    Ref<Object> xxBtn;
    Ref<Object> btnHold;
    Ref<Object> brakeObj;
    Ref<Object> landingGear;
    Ref<Object> landingGearPressed;
    Ref<Object> landingGearUnpressed;
    Ref<Object> landingGearUnpressed_txt;
    Ref<Animation> anim_Gear_btn;
    Ref<Animation> anim_Brake_btn;
    Ref<Object> center_object;
    Ref<Object> player_center_object;
    Ref<Text> counter_val;
    Ref<Object> alert_for_route;
    Ref<Text> counter_text;
    Ref<Object> alert_for_Altitude;
    Ref<Object> Speed_particles;
    Ref<Object> air_particles;
    Ref<Object> shadow_with_Wings;
    Ref<Object> shadow_without_Wings;

    // Scene values.
    bool isFly = false;         // starts in the air; cleared 1 s after scene start
    bool isPlane_Max = false;   // fast airplane: keeps the speed factor at 5
    float displayV = 0;         // speed x 280
    int transform_y_val = 150;  // ceiling
    int gear_hide_height = 30;
    int bend_yAxis = 10;  // pitch range at low speed
    float particles_activation_height = 10;
    float air_activation = 15;
    float shadow_height = 0;
    float Delay_inopenwings = 0;
    int boundry_val = 0;

    // Class-wide values.
    static inline bool isGravity = false;        // falling under gravity (until next created)
    static inline bool isPlane_hitted = false;   // a bird strike to take (set by the strike)
    static inline bool islanded_Success = true;  // true until the landing succeeded

    static void describe(ClassBuilder<HeliController>& c);
    void created() override;
    void started() override;
    void frame() override;
    void trigger_enter(Collider& other) override;
    void trigger_stay(Collider& other) override;
    void trigger_exit(Collider& other) override;

    // Delayed calls and operations of the flight.
    void calculateHeight();
    void speedo();
    void getComponent();
    void startSound();
    void fly_set_false();
    void shadow_withWing();
    void shadow_withoutWing();
    void off_bothshadows();
    void switch_cam();
    // The camera button: the next camera of All_camera; the engine is heard from "MainCamera".
    void switchCamera();
    // The view handed to one camera of All_camera (the gameplay camera after the intro): every
    // other one is disabled and the camera button goes on from it.
    void take_view(const Camera* cam);
    void fuel_end_force();
    void comp();
    void play_Gear_anim();

    // The mission area and the route alert.
    void exceedLimit();
    void boundry_timer();
    // Message from the crash detection: the crash camera takes over.
    void planecontroller_destroy();

    // The gear and brake buttons as the height sample offers and withdraws them.
    void landing_Gear_btn_down();
    void landingGear_false();
    void play_blink();
    void brake_btn_up();
    void brake_btn_down();
    void brakeObj_false();

    // Cockpit controls; the HUD reaches them through the activator (docs/architecture.md).
    void landingDownGear();  // the gear toggle; ignored within 6.5 s of the last one
    void boostButton();
    void reloadScene();
    void button_click_sound();
    // Plays the gear clip of this airplane for a raise and/or a lowering, then unlocks the
    // gear 6.5 s later.
    void gearRise_Anim(bool raise, bool lower);
    void stopAnim();

    // Read-only views for the cockpit, cameras and tests.
    float current_speed() const { return speed; }
    Vec3 attitude() const { return rot; }
    Vec2 smoothed_stick() const { return joyPos; }
    float sampled_height() const { return heightVal; }
    bool landing_gear_lowered() const { return isLandingGear; }
    bool gear_unlocked() const { return gear_anim; }
    bool boost_on() const { return isBoost; }
    float boost_factor() const { return speedBoost; }
    bool mission_done() const { return mov_status; }
    float time_outside_area() const { return boundry_alarming; }
    float route_count_down() const { return count_down; }
    int camera_index() const { return camera_Index; }

private:
    // Any of the four reasons the flight step does not run.
    bool held() const;
    // The steps of the flight step, in order.
    void pitch_engine(bool stop);
    void follow_throttle(float dt);
    void take_bird_strike();
    void sample_stick(float h, float dt);
    void fold_wings(float h);
    void fall_when_slow(float h);
    void fly_along_nose(float dt);
    void show_attitude();
    void hold_height_limits();
    void hold_and_boost(float dt);
    // Gravity on, a push along the nose, and (unless `pitch` is false) the nose going down.
    void fall(float amount, float multiplier, bool pitch);
    float height() const;
    // The area check of the height sample.
    void check_area();
    void landed();

    // Run-time state.
    float speed = 0;
    float speedBoost = 1.1f;  // eases toward 1 or 1.35 every frame, 0 while held
    Vec3 rot;                 // x pitch (positive: nose down), y heading, z roll
    Vec2 joyPos;              // smoothed stick
    int isPlane_Exspeed = 5;
    bool isBoost = false;
    float speedForSound = 0;
    float Pitch_set = 0;
    float heightVal = 0;
    Ref<Rigidbody> rig;
    Ref<Animation> car_animcomp;
    Ref<Text> spText;
    Ref<RectTransform> angleVal;
    int player_numb = 0;
    int camera_Index = 0;
    bool mov_status = false;
    bool set_if_Fly = false;
    bool WingsOpenAnim_once = false;
    bool WingsCloseAnim_once = false;
    bool shadow_delay_once = false;
    bool isLandingGear = true;
    bool gear_anim = true;
    bool landing_Gear_btn_anim = true;
    bool brake_btn_down_check = true;
    bool brake_btn_up_check = true;
    float boundry_alarming = 0;
    float count_down = 9;
};

}  // namespace td
