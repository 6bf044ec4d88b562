// The airplane's behaviour.
//
// Sections (marked "// ---- name ----"):
//   helpers                   the speed label's and the countdown's digits, clips backwards
//   describe                  fields, operations and the scene checks
//   creation and scene start
//   the flight step           per frame, and the fall step it shares with fuel_end_force
//   the height sample         10 Hz: gear and brake offers, speed streaks, the area check
//   the mission area          exceedLimit and its warning label
//   the route alert and the landing zone
//                             trigger handlers, boundry_timer, the crash camera
//   small operations          readout, sounds, shadows, cameras, comp, gear clip
//   gear and brake buttons
//   cockpit controls          gear toggle and its clips, boost, reload, click
#include "game/flight/HeliController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "game/audio/PlaySound.h"
#include "game/flight/Aircraft_Handle.h"
#include "game/flight/plane_activator.h"
#include "game/flight/rayCast.h"
#include "game/mission/Game_Manager.h"
#include "game/state/PoseWrites.h"
#include "game/state/Profile.h"
#include "game/store/Store_Manager.h"
#include "platform/anim/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/SceneComponents.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

namespace td {

// ---- helpers ----

namespace {

// The most the three-digit speed label shows either way.
constexpr float kReadoutLimit = 999;

// At least `width` digits, the sign in front of the zeros.
std::string zero_padded(long n, size_t width) {
    std::string digits = std::to_string(std::labs(n));
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

// The readout's "000" format: at least three digits, halves rounded away from zero. A value
// past the label's reach shows as its limit, and one that is not a number as zero, so a wild
// speed from a scene cannot overflow the rounding.
std::string three_digits(float v) {
    if (std::isnan(v)) v = 0;
    return zero_padded(std::lround(std::clamp(v, -kReadoutLimit, kReadoutLimit)), 3);
}

// The route countdown's "00" format.
std::string two_digits(float v) {
    return zero_padded(std::lround(v), 2);
}

// A button's clip from its end back to its start: the button sliding away again.
void play_backwards(Animation& a, const char* clip) {
    auto& st = a.state(clip);
    st.speed = -1;
    st.time = st.length;
    a.play(clip);
}

}  // namespace

// ---- describe ----

void HeliController::describe(ClassBuilder<HeliController>& c) {
    c.field("aircraft_obj", &HeliController::aircraft_obj).required().needs<Rigidbody>();
    c.field("Anim_Car", &HeliController::Anim_Car)
        .required()
        .clips<Animation>({"Wings_open", "Wings_close"});
    c.field("gearAnim", &HeliController::gearAnim).required();
    c.field("gearAnim2", &HeliController::gearAnim2).required();
    c.field("All_camera", &HeliController::All_camera)
        .required()
        .min_size(4, "entry 3 is the fall camera");
    c.field("mCameraObj", &HeliController::mCameraObj).required();
    c.field("missionCompleteCamera", &HeliController::missionCompleteCamera).required();
    c.field("Throttle", &HeliController::Throttle).required();
    c.field("engineAudio", &HeliController::engineAudio).required();
    c.field("plane_audios", &HeliController::plane_audios);
    c.field("plane_fly", &HeliController::plane_fly).required();
    c.field("speedText", &HeliController::speedText).required().needs<Text>();
    c.field("uiNeedle", &HeliController::uiNeedle).required();
    c.field("angleMeter", &HeliController::angleMeter).required().needs<RectTransform>();
    c.field("x1Btn", &HeliController::x1Btn).required();
    c.field("xxBtn", &HeliController::xxBtn).required();
    c.field("btnHold", &HeliController::btnHold).required();
    c.field("brakeObj", &HeliController::brakeObj).required();
    c.field("landingGear", &HeliController::landingGear).required();
    c.field("landingGearPressed", &HeliController::landingGearPressed).required();
    c.field("landingGearUnpressed", &HeliController::landingGearUnpressed).required();
    c.field("landingGearUnpressed_txt", &HeliController::landingGearUnpressed_txt).required();
    c.field("anim_Gear_btn", &HeliController::anim_Gear_btn)
        .required()
        .clips<Animation>({"landing_gear_btn", "landing_gear_btn_blink"});
    c.field("anim_Brake_btn", &HeliController::anim_Brake_btn)
        .required()
        .clips<Animation>({"brake_anim"});
    c.field("center_object", &HeliController::center_object).required();
    c.field("player_center_object", &HeliController::player_center_object).required();
    c.field("counter_val", &HeliController::counter_val).required();
    c.field("alert_for_route", &HeliController::alert_for_route).required();
    c.field("counter_text", &HeliController::counter_text).required();
    c.field("alert_for_Altitude", &HeliController::alert_for_Altitude).required();
    c.field("Speed_particles", &HeliController::Speed_particles).required();
    c.field("air_particles", &HeliController::air_particles).required();
    c.field("shadow_with_Wings", &HeliController::shadow_with_Wings).required();
    c.field("shadow_without_Wings", &HeliController::shadow_without_Wings).required();

    c.field("isFly", &HeliController::isFly);
    c.field("isPlane_Max", &HeliController::isPlane_Max);
    c.field("speedBoost", &HeliController::speedBoost).range(0, 100);  // boost factor
    c.field("displayV", &HeliController::displayV);
    c.field("transform_y_val", &HeliController::transform_y_val);
    c.field("gear_hide_height", &HeliController::gear_hide_height);
    c.field("bend_yAxis", &HeliController::bend_yAxis).range(0, 90);  // degrees
    c.field("particles_activation_height", &HeliController::particles_activation_height);
    c.field("air_activation", &HeliController::air_activation);
    c.field("shadow_height", &HeliController::shadow_height);
    c.field("Delay_inopenwings", &HeliController::Delay_inopenwings).range(0, 60);  // seconds
    c.field("boundry_val", &HeliController::boundry_val);

    // Wings unfolded: run-time state, but an airplane placed in the air may start with them.
    c.field("WingsOpenAnim_once", &HeliController::WingsOpenAnim_once);
    c.field("WingsCloseAnim_once", &HeliController::WingsCloseAnim_once);

    // Run-time state: summaries and the inspector only.
    c.state("speed", &HeliController::speed);
    c.state("rot", &HeliController::rot);
    c.state("joyPos", &HeliController::joyPos);
    c.state("isPlane_Exspeed", &HeliController::isPlane_Exspeed);
    c.state("isBoost", &HeliController::isBoost);
    c.state("speedForSound", &HeliController::speedForSound);
    c.state("Pitch_set", &HeliController::Pitch_set);
    c.state("heightVal", &HeliController::heightVal);
    c.state("player_numb", &HeliController::player_numb);
    c.state("camera_Index", &HeliController::camera_Index);
    c.state("mov_status", &HeliController::mov_status);
    c.state("set_if_Fly", &HeliController::set_if_Fly);
    c.state("shadow_delay_once", &HeliController::shadow_delay_once);
    c.state("isLandingGear", &HeliController::isLandingGear);
    c.state("gear_anim", &HeliController::gear_anim);
    c.state("landing_Gear_btn_anim", &HeliController::landing_Gear_btn_anim);
    c.state("brake_btn_down_check", &HeliController::brake_btn_down_check);
    c.state("brake_btn_up_check", &HeliController::brake_btn_up_check);
    c.state("boundry_alarming", &HeliController::boundry_alarming);
    c.state("count_down", &HeliController::count_down);

    c.op("calculateHeight", &HeliController::calculateHeight);
    c.op("speedo", &HeliController::speedo);
    c.op("getComponent", &HeliController::getComponent);
    c.op("startSound", &HeliController::startSound);
    c.op("fly_set_false", &HeliController::fly_set_false);
    c.op("shadow_withWing", &HeliController::shadow_withWing);
    c.op("shadow_withoutWing", &HeliController::shadow_withoutWing);
    c.op("off_bothshadows", &HeliController::off_bothshadows);
    c.op("switch_cam", &HeliController::switch_cam);
    c.op("switchCamera", &HeliController::switchCamera);
    c.op("fuel_end_force", &HeliController::fuel_end_force);
    c.op("comp", &HeliController::comp);
    c.op("play_Gear_anim", &HeliController::play_Gear_anim);
    c.op("landing_Gear_btn_down", &HeliController::landing_Gear_btn_down);
    c.op("landingGear_false", &HeliController::landingGear_false);
    c.op("play_blink", &HeliController::play_blink);
    c.op("brake_btn_up", &HeliController::brake_btn_up);
    c.op("brake_btn_down", &HeliController::brake_btn_down);
    c.op("brakeObj_false", &HeliController::brakeObj_false);
    c.op("exceedLimit", &HeliController::exceedLimit);
    c.op("boundry_timer", &HeliController::boundry_timer);
    c.op("planecontroller_destroy", &HeliController::planecontroller_destroy);
    c.op("landingDownGear", &HeliController::landingDownGear);
    c.op("boostButton", &HeliController::boostButton);
    c.op("reloadScene", &HeliController::reloadScene);
    c.op("button_click_sound", &HeliController::button_click_sound);
    c.op("stopAnim", &HeliController::stopAnim);

    c.class_value("isGravity", &HeliController::isGravity);
    c.class_value("isPlane_hitted", &HeliController::isPlane_hitted);
    c.class_value("islanded_Success", &HeliController::islanded_Success);

    // Entry 0 plays the engine loop from the start.
    c.check([](const HeliController& h) -> std::string {
        if (h.plane_audios.empty() || !h.plane_audios[0])
            return "plane_audios: entry 0 (the engine loop) must be set";
        return "";
    });
}

// ---- creation and scene start ----

void HeliController::created() {
    player_numb = Store_Manager::plane_number;
    Speed_particles->set_active(false);
    isGravity = false;
    camera_Index = 0;
    if (!All_camera.empty()) All_camera[0]->set_enabled(true);
}

void HeliController::started() {
    shadow_without_Wings->set_active(true);
    if (isFly) {
        play_Gear_anim();
        gear_anim = true;
    } else {
        Throttle->set_value(0);
    }
    islanded_Success = true;
    set_if_Fly = isFly;
    car_animcomp = Anim_Car->get_component<Animation>();
    runtime().time().target_frame_rate = 60;
    if (!isPlane_Max) isPlane_Exspeed = 1;
    counter_val->set_enabled(false);
    isBoost = false;
    rot = object().local_euler();
    isPlane_hitted = false;
    invoke("getComponent", 0.1f);
    invoke_repeating("calculateHeight", 0.1f, 0.1f);
    spText = speedText->get_component<Text>();
    const std::string& scene = runtime().scene_name;
    if (scene == "Level2" || scene == "Level3" || scene == "Level4" || scene == "Level5")
        startSound();
    else
        invoke("startSound", 2.5f);
    runtime().prefs().set_int(profile::kFailed, 0);
    angleVal = angleMeter->get_component<RectTransform>();
    mov_status = false;
    invoke("fly_set_false", 1.0f);
    alert_for_Altitude->set_active(false);
    shadow_delay_once = false;
}

// ---- the flight step ----

float HeliController::height() const {
    return object().position().y;
}

bool HeliController::held() const {
    // Without a mission manager nothing lets the airplane fly.
    const Game_Manager* gm = Game_Manager::instance.get();
    return Game_Manager::isFailed || mov_status || !gm || !gm->isPlaying ||
           Game_Manager::end_fuel_once;
}

void HeliController::frame() {
    const float dt = this->dt();
    const bool stop = held();
    const bool life_ok = life(runtime().prefs()) >= 0;

    // 1. Engine pitch from last frame's readout.
    if (stop) {
        engineAudio->set_pitch(0);
    } else if (life_ok) {
        Pitch_set = displayV / 150;
        engineAudio->set_pitch(Pitch_set > 0.1f ? Pitch_set : 0.3f);
    }
    // 2.
    if (stop) return;

    // 3. Speed toward throttle x boost; held at 0.4 while launched in the air.
    if (isFly)
        speed = 0.4f;
    else
        speed = lerp(speed, Throttle->value * speedBoost, 0.2f * dt);

    // 4. Engine sound target.
    speedForSound = isBoost ? speed / 11.2f + 1 : speed / 7.9f + 0.95f;
    if (player_numb == 1) engineAudio->set_pitch(lerp(engineAudio->pitch, speedForSound, dt));

    // 5. A bird strike jolts the roll.
    if (isPlane_hitted) {
        joyPos.x = 0.1f;
        isPlane_hitted = false;
    }

    // Nothing moves the airplane between here and the stall check: one reading of its height.
    const float h = height();

    // 6, 7. The stick acts only above speed 0.5 (and a little more near the ground).
    const Vec2 stick = Aircraft_Handle::position;
    if (speed > 0.6f && h <= 3) joyPos.y = lerp(joyPos.y, stick.y, dt);
    if (speed > 0.5f) {
        joyPos.y = lerp(joyPos.y, stick.y, dt);
        joyPos.x = lerp(joyPos.x, stick.x / 1.9f, dt);
    }

    // 8. Wings and the ground shadow.
    if (speed > 0.2f) {
        if (!WingsOpenAnim_once && !WingsCloseAnim_once) {
            car_animcomp->state("Wings_open").speed = 0.35f;
            car_animcomp->play("Wings_open");
            WingsOpenAnim_once = WingsCloseAnim_once = true;
        }
        if (h < shadow_height) {
            cancel_invoke("shadow_withoutWing");
            invoke("shadow_withWing", shadow_delay_once ? 0.001f : Delay_inopenwings);
        } else {
            invoke("off_bothshadows", 0.02f);
        }
    } else if (speed < 0.2f) {
        if (WingsOpenAnim_once && WingsCloseAnim_once) {
            car_animcomp->state("Wings_close").speed = 0.5f;
            car_animcomp->play("Wings_close");
            WingsOpenAnim_once = WingsCloseAnim_once = false;
            shadow_delay_once = false;
        }
        if (h < shadow_height) {
            cancel_invoke("shadow_withWing");
            invoke("shadow_withoutWing", 1.0f);
        }
    }

    // 9. Stall.
    if (speed <= 0.1f && h > 2.3f) {
        fall(1.5f, 2, true);
        switch_cam();
    }
    // 10. Stopped on water.
    if (speed <= 0.1f && rayCast::isWater) fall(2, 10, true);

    // 11. Pitch and the move along the nose.
    const float forward = speed * float(isPlane_Exspeed) * dt * 10;
    if (speed < 0.3f) {
        rot.x = lerp_angle(rot.x, joyPos.y * float(bend_yAxis), dt);
        move_along_nose(object(), Vec3::forward() * forward);
        if (air_particles->active_self()) air_particles->set_active(false);
    } else {
        rot.x = lerp_angle(rot.x, joyPos.y * float(bend_yAxis + 5), dt);
        move_along_nose(object(), Vec3::forward() * forward);
        const float l = particles_activation_height - air_activation;
        if (heightVal > l && !air_particles->active_self()) air_particles->set_active(true);
        if (heightVal < l && air_particles->active_self()) air_particles->set_active(false);
    }

    // 12. Roll, only off the ground.
    if (heightVal > 2.2f) rot.z = lerp_angle(rot.z, joyPos.x * -25, 2 * dt);
    // 13. Heading.
    if (joyPos.x != 0) rot.y = lerp_angle(rot.y, rot.y + joyPos.x * speed * 8, 2 * dt);

    // 14. Attitude indicator, from the model's rotation of the last frame.
    Object& meter = angleVal->object();
    const Vec3 mp = meter.local_position();
    meter.set_local_position({mp.x, 250 * aircraft_obj->local_rotation().x, mp.z});
    meter.set_local_rotation(meter_rotation({0, 0, rot.z}));

    // 15.
    object().set_local_rotation(attitude_rotation(rot));

    // 16. The ground holds a lowered gear over land; the ceiling holds everything.
    const Vec3 p = object().position();
    if (p.y <= 2 && !isGravity) {
        if (isLandingGear && !rayCast::isWater) hold_height(object(), {p.x, 2, p.z});
    } else if (p.y >= float(transform_y_val)) {
        hold_height(object(), {p.x, float(transform_y_val) - 0.001f, p.z});
    }

    // 17.
    speedo();

    // 18. Hold control and boost.
    const plane_activator* act = plane_activator::instance.get();
    if (act && act->buttonHold) {
        speedBoost = 0;
        speed = lerp(speed, 0, dt);
        btnHold->set_active(true);
    } else {
        speedBoost = lerp(speedBoost, x1Btn->active_self() ? 1.0f : 1.35f, 0.8f * dt);
        btnHold->set_active(false);
    }
}

void HeliController::fall(float amount, float multiplier, bool pitch) {
    // The body is normally fetched 0.1 s after scene start; a stall in the first frames must
    // not find it missing.
    if (!rig) getComponent();
    if (rig) rig->set_use_gravity(true);
    isGravity = true;
    object().translate(Vec3::forward() * (amount * float(isPlane_Exspeed) * dt() * multiplier),
                       Space::Self);
    if (pitch) rot.x = lerp_angle(rot.x, float(bend_yAxis + 5) * 1.2f, 2 * dt());
}

// ---- the height sample ----

void HeliController::calculateHeight() {
    heightVal = height();
    if (heightVal < float(gear_hide_height)) {
        if (heightVal < 4) {
            if (landingGear->active_self()) landing_Gear_btn_down();
        } else if (!landingGear->active_self() && gear_anim && !isGravity) {
            anim_Gear_btn->state("landing_gear_btn").speed = 1;
            anim_Gear_btn->play("landing_gear_btn");
            landingGear->set_active(true);
            landing_Gear_btn_anim = true;
            invoke("play_blink", 1.0f);
            if (!set_if_Fly) {
                set_if_Fly = true;
                landingGearPressed->set_active(true);
                landingGearUnpressed->set_active(false);
                landingGearUnpressed_txt->set_active(false);
            }
        }
        if (isLandingGear) {
            if (heightVal < 2.1f && !rayCast::isWater)
                brake_btn_up();
            else if (heightVal > 2.1f)
                brake_btn_down();
        }
        alert_for_Altitude->set_active(false);
    } else if (landingGear->active_self()) {
        landing_Gear_btn_down();
    }

    const Game_Manager* gm = Game_Manager::instance.get();
    const bool offer_shown = gm && gm->alert_fuel && gm->alert_fuel->active_self();
    Speed_particles->set_active(heightVal > particles_activation_height && speed > 0.6f &&
                                !Game_Manager::isPause && !offer_shown);

    check_area();
}

// ---- the mission area ----

void HeliController::check_area() {
    if (runtime().scene_name == "Level9") return;
    const float d = distance(player_center_object->position(), center_object->position());
    if (d > float(boundry_val))
        exceedLimit();
    else if (boundry_val != 0)
        counter_val->set_enabled(false);
}

void HeliController::exceedLimit() {
    // One frame time per 0.1 s sample: the time outside grows slower than the clock.
    boundry_alarming += dt();
    if (boundry_alarming > 5) {
        counter_val->text = "Mission Failed ";
        Game_Manager::isFailed = true;
        return;
    }
    switch (int(boundry_alarming)) {
        case 0:
            counter_val->set_enabled(true);
            break;
        case 1:
            counter_val->text = "Move Back To Mission";
            break;
        case 2:
            counter_val->text = "Mission Will Be Failed In Few Seconds ";
            break;
        default:
            break;
    }
}

// ---- the route alert and the landing zone ----

void HeliController::boundry_timer() {
    count_down -= dt();
    counter_text->text = two_digits(count_down);
    if (count_down <= 0) {
        alert_for_route->set_active(false);
        count_down = 0;
        Game_Manager::isFailed = true;
    }
}

void HeliController::trigger_enter(Collider& other) {
    const std::string& tag = other.object().tag;
    if (tag == "box_Trig") {
        alert_for_route->set_active(true);
        if (PlaySound::instance) PlaySound::instance->PlayOutOfRouteSound();
    } else if (tag == "landstay") {
        if (isLandingGear && PlaySound::instance) PlaySound::instance->PlayBrakeSound();
    }
}

void HeliController::trigger_stay(Collider& other) {
    const std::string& tag = other.object().tag;
    // Only the speed decides: gear, water, height and the mission state do not.
    if (tag == "landstay" && speed <= 0.1f && islanded_Success)
        landed();
    else if (tag == "box_Trig")
        counter_text->text = "";
}

void HeliController::trigger_exit(Collider& other) {
    if (other.object().tag != "box_Trig") return;
    count_down = 10;
    // Hidden even while another off-route volume still holds the airplane.
    alert_for_route->set_active(false);
}

void HeliController::landed() {
    islanded_Success = false;  // once per mission
    if (PlaySound::instance) PlaySound::instance->PlayLandedSuccessfullySound();
    for (auto& cam : All_camera)
        cam->set_enabled(false);
    missionCompleteCamera->set_enabled(true);
    // Left where it is while the airplane rolls on.
    missionCompleteCamera->object().detach();
    invoke("comp", 1.4f);
}

void HeliController::planecontroller_destroy() {
    for (auto& cam : All_camera)
        cam->set_enabled(false);
    mCameraObj->set_enabled(true);
}

// ---- small operations ----

void HeliController::speedo() {
    displayV = speed * 280;
    // The needle reads what the label shows, so it stays a real angle too.
    const float shown = std::isnan(displayV)
                            ? 0
                            : std::clamp(displayV, -kReadoutLimit * 1.5f, kReadoutLimit * 1.5f);
    // The label's digits are formatted again only when the reading changes.
    if (!readout_valid || !same_bits(shown, readout_value)) {
        readout_text = three_digits(shown / 1.5f);
        readout_value = shown;
        readout_valid = true;
    }
    if (spText->text != readout_text) spText->text = readout_text;
    uiNeedle->set_rotation(needle_rotation({0, 0, 185 - shown / 2}));
}

void HeliController::getComponent() {
    rig = aircraft_obj->get_component<Rigidbody>();
}

void HeliController::startSound() {
    if (runtime().prefs().get_int(profile::kLife) < 0) return;
    engineAudio->clip = plane_audios.at(0);
    engineAudio->set_mute(false);
    // A source whose clip is first given here would otherwise stay silent.
    // A source the sound-effects switch paused stays paused.
    if (!engineAudio->is_playing() && !engineAudio->is_paused()) engineAudio->play();
}

void HeliController::fly_set_false() {
    isFly = false;
}

void HeliController::shadow_withWing() {
    shadow_with_Wings->set_active(true);
    shadow_without_Wings->set_active(false);
    shadow_delay_once = true;
}

void HeliController::shadow_withoutWing() {
    shadow_with_Wings->set_active(false);
    shadow_without_Wings->set_active(true);
}

void HeliController::off_bothshadows() {
    cancel_invoke("shadow_withWing");
    shadow_with_Wings->set_active(false);
    shadow_without_Wings->set_active(false);
}

void HeliController::switch_cam() {
    for (auto& cam : All_camera)
        cam->set_enabled(false);
    All_camera.at(3)->set_enabled(true);
}

void HeliController::switchCamera() {
    camera_Index = camera_Index + 1 >= int(All_camera.size()) ? 0 : camera_Index + 1;
    for (size_t i = 0; i < All_camera.size(); ++i) {
        Camera* cam = All_camera[i].get();
        if (!cam) continue;
        if (int(i) != camera_Index) {
            cam->set_enabled(false);
            continue;
        }
        if (PlaySound::instance) PlaySound::instance->PlayButtonSound();
        cam->set_enabled(true);
        // Outside views hear the engine; the others hear the flight sound.
        const bool main = cam->object().tag == "MainCamera";
        engineAudio->set_mute(!main);
        plane_fly->set_mute(main);
    }
}

void HeliController::fuel_end_force() {
    switch_cam();
    fall(1.5f, 2, false);
}

void HeliController::comp() {
    Game_Manager::isComplete = true;
    mov_status = true;
}

void HeliController::play_Gear_anim() {
    Animation* player = nullptr;
    const char* clip = nullptr;
    switch (player_numb) {
        case 0:
        case 2:
            player = &*gearAnim2, clip = "aircraft_landing_Gear";
            break;
        case 1:
            player = &*gearAnim, clip = "GearRaise";
            break;
        case 3:
            player = &*gearAnim2, clip = "Boing_landing";
            break;
        case 4:
            player = &*gearAnim2, clip = "Boeing 737_landing";
            break;
        default:
            return;
    }
    player->state(clip).speed = 50;
    player->play(clip);
}

// ---- gear and brake buttons ----

void HeliController::landing_Gear_btn_down() {
    if (!landing_Gear_btn_anim) return;
    landing_Gear_btn_anim = false;
    play_backwards(*anim_Gear_btn, "landing_gear_btn");
    invoke("landingGear_false", 1.0f);
}

void HeliController::landingGear_false() {
    landingGear->set_active(false);
}

void HeliController::play_blink() {
    anim_Gear_btn->play("landing_gear_btn_blink");
}

void HeliController::brake_btn_up() {
    if (!brake_btn_up_check) return;
    brake_btn_up_check = false;
    anim_Brake_btn->state("brake_anim").speed = 1;
    anim_Brake_btn->play("brake_anim");
    brakeObj->set_active(true);
    brake_btn_down_check = true;
}

void HeliController::brake_btn_down() {
    if (!brake_btn_down_check) return;
    brake_btn_down_check = false;
    brake_btn_up_check = true;
    play_backwards(*anim_Brake_btn, "brake_anim");
    invoke("brakeObj_false", 0.67f);
}

void HeliController::brakeObj_false() {
    brakeObj->set_active(false);
}

// ---- cockpit controls ----

void HeliController::landingDownGear() {
    player_numb = Store_Manager::plane_number;
    // Locked while the last toggle's clip runs.
    if (!gear_anim) return;
    isLandingGear = !isLandingGear;
    PlaySound::play(&PlaySound::PlayButtonSound);
    if (isLandingGear) {
        PlaySound::play(&PlaySound::PlayGearOutSound);
        landingGearPressed->set_active(true);
        gearRise_Anim(false, true);
        gear_anim = false;
        landingGearUnpressed->set_active(false);
        landingGearUnpressed_txt->set_active(false);
    } else {
        PlaySound::play(&PlaySound::PlayGearInSound);
        landingGearPressed->set_active(false);
        landingGearUnpressed->set_active(true);
        landingGearUnpressed_txt->set_active(true);
        gearRise_Anim(true, false);
        // No brake with the gear up, and no withdrawal clip either.
        brakeObj->set_active(false);
        gear_anim = false;
    }
}

void HeliController::gearRise_Anim(bool raise, bool lower) {
    struct GearClips {
        bool second_player;  // gearAnim2 rather than gearAnim
        const char* raise;
        const char* lower;
        bool lower_backward;  // the lowering plays the raise clip backward from its end
    };
    static constexpr GearClips kClips[] = {
        {true, "aircraft_landing_Gear", "aircraft_landing_Gear", true},
        {false, "GearRaise", "ladingGear", false},
        {true, "aircraft_landing_Gear", "aircraft_landing_Gear", true},
        {true, "Boing_landing", "Boing_landing", true},
        {true, "Boeing 737_landing", "Boeing 737_landing", true},
    };
    const GearClips* g =
        player_numb >= 0 && player_numb < int(std::size(kClips)) ? &kClips[player_numb] : nullptr;
    Animation* player = g ? (g->second_player ? gearAnim2.get() : gearAnim.get()) : nullptr;
    auto play = [&](const char* clip, bool backward) {
        if (player)
            if (AnimationState* st = player->find_state(clip)) {
                st->speed = backward ? -1.0f : 1.0f;
                if (backward) st->time = st->length;
                player->play(clip);
            }
        invoke("stopAnim", 6.5f);
    };
    if (raise) play(g ? g->raise : nullptr, false);
    if (lower) play(g ? g->lower : nullptr, g && g->lower_backward);
}

void HeliController::stopAnim() {
    gear_anim = true;
}

void HeliController::boostButton() {
    isBoost = !isBoost;
    speedBoost = isBoost ? 1.35f : 1.0f;
    x1Btn->set_active(!isBoost);
    xxBtn->set_active(isBoost);
}

void HeliController::reloadScene() {
    runtime().request_scene(SceneRequest{"", runtime().scene_index});
}

void HeliController::button_click_sound() {
    PlaySound::play(&PlaySound::PlayButtonSound);
}

}  // namespace td
