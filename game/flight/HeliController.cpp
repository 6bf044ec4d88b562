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
#include "game/flight/FailureCause.h"
#include "game/flight/MissionView.h"
#include "game/flight/plane_activator.h"
#include "game/flight/rayCast.h"
#include "game/state/Catalogue.h"
#include "game/state/Choices.h"
#include "game/state/MissionFlags.h"
#include "game/state/Profile.h"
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

// The flight's rules, in speed (the throttle's 0..1 scale), height (scene units) and degrees.
constexpr float kLaunchSpeed = 0.4f;       // held while an airplane launched in the air starts
constexpr float kThrottleRate = 0.2f;      // speed eases toward throttle x boost at this rate
constexpr float kStickSpeed = 0.5f;        // the stick acts only above this speed
constexpr float kGroundStickSpeed = 0.6f;  // ... and pitches once more near the ground above it
constexpr float kGroundStickHeight = 3;
constexpr float kStickRollDivisor = 1.9f;  // the stick's x is damped before it rolls and turns
constexpr float kWingSpeed = 0.2f;         // wings unfold above it and fold below it
constexpr float kWingsOpenClipSpeed = 0.35f;
constexpr float kWingsCloseClipSpeed = 0.5f;
constexpr float kFoldedShadowDelay = 1;       // seconds before the folded shadow returns
constexpr float kWingedShadowAgain = 0.001f;  // the winged shadow again, once it was shown
constexpr float kShadowsOffDelay = 0.02f;
constexpr float kStallSpeed = 0.1f;      // at or below it the airplane falls (and lands)
constexpr float kStallHeight = 2.3f;     // a stall only above the ground roll
constexpr float kSlowPitchSpeed = 0.3f;  // below it the pitch range is bend_yAxis, above +5
constexpr int kFastPitchExtra = 5;
constexpr float kNoseStep = 10;           // units moved per speed unit per second
constexpr float kRollHeight = 2.2f;       // no roll on the ground
constexpr float kRollRange = -25;         // degrees per unit of smoothed stick
constexpr float kTurnRate = 8;            // heading target ahead per stick x speed
constexpr float kMeterTravel = 250;       // the attitude indicator's travel per quaternion x
constexpr float kGroundHeight = 2;        // a lowered gear rolls on land at this height
constexpr float kCeilingMargin = 0.001f;  // pinned just under the ceiling
constexpr float kBoostOff = 1, kBoostOn = 1.35f;
constexpr float kBoostRate = 0.8f;        // the boost factor eases at this rate
constexpr float kEngineIdlePitch = 0.3f;  // the engine's pitch at a standstill
constexpr float kEnginePitchFloor = 0.1f;
constexpr float kEnginePitchDivisor = 150;  // displayed speed per unit of engine pitch
// The engine sound's target of airplane 1: speed / divisor + offset, boosted or not.
constexpr float kSoundBoostDivisor = 11.2f, kSoundBoostOffset = 1;
constexpr float kSoundDivisor = 7.9f, kSoundOffset = 0.95f;
constexpr int kPitchedSoundAirplane = 1;
constexpr float kBirdStrikeRoll = 0.1f;  // the smoothed stick's x after a strike
// The fall step: the stall's push, the water's push, and the nose it points down to.
constexpr float kStallPush = 1.5f, kStallMultiplier = 2;
constexpr float kWaterPush = 2, kWaterMultiplier = 10;
constexpr float kFallNose = 1.2f;         // x (bend_yAxis + 5)
constexpr float kDisplayFactor = 280;     // displayV per unit of speed
constexpr float kReadoutDivisor = 1.5f;   // the label shows displayV / 1.5
constexpr float kNeedleRest = 185;        // the speed needle's angle at rest, less displayV / 2
constexpr float kEngineDelay = 2.5f;      // the engine starts late where it does not at once
constexpr size_t kFallCamera = 3;         // All_camera entry of the fall camera
constexpr float kSamplePeriod = 0.1f;     // the height sample's period, and the body's fetch
constexpr float kLaunchTime = 1;          // an air start holds its launch speed this long
constexpr float kCompleteDelay = 1.4f;    // from coming to rest in the zone to the completion
constexpr float kBlinkDelay = 1;          // the offered gear button starts to blink
constexpr float kButtonAwayDelay = 1;     // the gear button's withdrawal clip, then hidden
constexpr float kBrakeAwayDelay = 0.67f;  // the brake button's withdrawal clip, then hidden
constexpr float kGearLockTime = 6.5f;     // the gear is locked while its clip runs
constexpr float kGearAwayHeight = 4;      // below it the gear button is taken away (touchdown)
constexpr float kBrakeHeight = 2.1f;      // below it a lowered gear offers the brake
constexpr float kOutsideAreaLimit = 5;    // sampled frame time outside the area before failing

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
    c.field("displayV", &HeliController::displayV);
    c.field("transform_y_val", &HeliController::transform_y_val).range(0, 100000);  // height
    c.field("gear_hide_height", &HeliController::gear_hide_height).range(0, 100000);
    c.field("bend_yAxis", &HeliController::bend_yAxis).range(0, 90);  // degrees
    c.field("particles_activation_height", &HeliController::particles_activation_height)
        .range(-100000, 100000);
    c.field("air_activation", &HeliController::air_activation).range(-100000, 100000);
    c.field("shadow_height", &HeliController::shadow_height).range(-100000, 100000);
    c.field("Delay_inopenwings", &HeliController::Delay_inopenwings).range(0, 60);  // seconds
    c.field("boundry_val", &HeliController::boundry_val).range(0, 1000000);         // a radius

    // Wings unfolded: run-time state, but an airplane placed in the air may start with them.
    c.field("WingsOpenAnim_once", &HeliController::WingsOpenAnim_once);
    c.field("WingsCloseAnim_once", &HeliController::WingsCloseAnim_once);

    // Run-time state: summaries and the inspector only.
    c.state("speed", &HeliController::speed);
    c.state("speedBoost", &HeliController::speedBoost);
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

    c.class_value("isGravity", &HeliController::isGravity, false);
    c.class_value("isPlane_hitted", &HeliController::isPlane_hitted, false);
    c.class_value("islanded_Success", &HeliController::islanded_Success, true);

    // Entry 0 plays the engine loop from the start.
    c.check([](const HeliController& h) -> std::string {
        if (h.plane_audios.empty() || !h.plane_audios[0])
            return "plane_audios: entry 0 (the engine loop) must be set";
        return "";
    });
}

// ---- creation and scene start ----

void HeliController::created() {
    player_numb = chosen_airplane();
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
    invoke(&HeliController::getComponent, kSamplePeriod);
    invoke_repeating(&HeliController::calculateHeight, kSamplePeriod, kSamplePeriod);
    spText = speedText->get_component<Text>();
    const MissionEntry* mission = Catalogue::get().mission(runtime().scene_name);
    if (mission && mission->engine_at_start)
        startSound();
    else
        invoke(&HeliController::startSound, kEngineDelay);
    runtime().prefs().set_int(profile::kFailed, 0);
    angleVal = angleMeter->get_component<RectTransform>();
    mov_status = false;
    invoke(&HeliController::fly_set_false, kLaunchTime);
    alert_for_Altitude->set_active(false);
    shadow_delay_once = false;
}

// ---- the flight step ----

float HeliController::height() const {
    return object().position().y;
}

bool HeliController::held() const {
    // Without a mission nothing lets the airplane fly.
    return MissionFlags::isFailed || mov_status || !MissionView::current.playing() ||
           MissionFlags::end_fuel_once;
}

void HeliController::frame() {
    const float dt = this->dt();
    const bool stop = held();
    pitch_engine(stop);
    if (stop) return;
    follow_throttle(dt);
    take_bird_strike();
    // Nothing moves the airplane between here and the stall check: one reading of its height.
    const float h = height();
    sample_stick(h, dt);
    fold_wings(h);
    fall_when_slow(h);
    fly_along_nose(dt);
    show_attitude();
    hold_height_limits();
    speedo();
    hold_and_boost(dt);
}

// The engine's pitch from last frame's readout; silent while held, untouched with a negative
// life (the engine never started).
void HeliController::pitch_engine(bool stop) {
    if (stop) {
        engineAudio->set_pitch(0);
    } else if (runtime().prefs().get_int(profile::kLife) >= 0) {
        Pitch_set = displayV / kEnginePitchDivisor;
        engineAudio->set_pitch(Pitch_set > kEnginePitchFloor ? Pitch_set : kEngineIdlePitch);
    }
}

// Speed toward throttle x boost (held at the launch speed while launched in the air), and the
// engine sound's target that airplane 1 follows.
void HeliController::follow_throttle(float dt) {
    if (isFly)
        speed = kLaunchSpeed;
    else
        speed = lerp(speed, Throttle->value * speedBoost, kThrottleRate * dt);
    speedForSound = isBoost ? speed / kSoundBoostDivisor + kSoundBoostOffset
                            : speed / kSoundDivisor + kSoundOffset;
    if (player_numb == kPitchedSoundAirplane)
        engineAudio->set_pitch(lerp(engineAudio->pitch, speedForSound, dt));
}

// A bird strike jolts the roll once.
void HeliController::take_bird_strike() {
    if (!isPlane_hitted) return;
    joyPos.x = kBirdStrikeRoll;
    isPlane_hitted = false;
}

// The stick acts only above a speed (and pitches once more near the ground); below it the
// smoothed stick keeps its value.
void HeliController::sample_stick(float h, float dt) {
    const Vec2 stick = Aircraft_Handle::position;
    if (speed > kGroundStickSpeed && h <= kGroundStickHeight)
        joyPos.y = lerp(joyPos.y, stick.y, dt);
    if (speed > kStickSpeed) {
        joyPos.y = lerp(joyPos.y, stick.y, dt);
        joyPos.x = lerp(joyPos.x, stick.x / kStickRollDivisor, dt);
    }
}

// Wings unfold above the wing speed and fold below it; the ground shadow follows them below
// `shadow_height`. Pending shadow calls add up until they run or are cancelled.
void HeliController::fold_wings(float h) {
    if (speed > kWingSpeed) {
        if (!WingsOpenAnim_once && !WingsCloseAnim_once) {
            car_animcomp->state("Wings_open").speed = kWingsOpenClipSpeed;
            car_animcomp->play("Wings_open");
            WingsOpenAnim_once = WingsCloseAnim_once = true;
        }
        if (h < shadow_height) {
            cancel_invoke(&HeliController::shadow_withoutWing);
            invoke(&HeliController::shadow_withWing,
                   shadow_delay_once ? kWingedShadowAgain : Delay_inopenwings);
        } else {
            invoke(&HeliController::off_bothshadows, kShadowsOffDelay);
        }
    } else if (speed < kWingSpeed) {
        if (WingsOpenAnim_once && WingsCloseAnim_once) {
            car_animcomp->state("Wings_close").speed = kWingsCloseClipSpeed;
            car_animcomp->play("Wings_close");
            WingsOpenAnim_once = WingsCloseAnim_once = false;
            shadow_delay_once = false;
        }
        if (h < shadow_height) {
            cancel_invoke(&HeliController::shadow_withWing);
            invoke(&HeliController::shadow_withoutWing, kFoldedShadowDelay);
        }
    }
}

// A stall above the ground roll falls onto the fall camera; stopped on water, it sinks.
void HeliController::fall_when_slow(float h) {
    if (speed <= kStallSpeed && h > kStallHeight) {
        fall(kStallPush, kStallMultiplier, true);
        switch_cam();
    }
    if (speed <= kStallSpeed && rayCast::isWater) fall(kWaterPush, kWaterMultiplier, true);
}

// Pitch toward the stick, the move along the nose, roll off the ground, heading, and the air
// effect above its height.
void HeliController::fly_along_nose(float dt) {
    const float forward = speed * float(isPlane_Exspeed) * dt * kNoseStep;
    const bool slow = speed < kSlowPitchSpeed;
    const int range = slow ? bend_yAxis : bend_yAxis + kFastPitchExtra;
    rot.x = lerp_angle(rot.x, joyPos.y * float(range), dt);
    object().translate(Vec3::forward() * forward, Space::Self);
    if (slow) {
        if (air_particles->active_self()) air_particles->set_active(false);
    } else {
        const float l = particles_activation_height - air_activation;
        if (heightVal > l && !air_particles->active_self()) air_particles->set_active(true);
        if (heightVal < l && air_particles->active_self()) air_particles->set_active(false);
    }
    if (heightVal > kRollHeight) rot.z = lerp_angle(rot.z, joyPos.x * kRollRange, 2 * dt);
    if (joyPos.x != 0) rot.y = lerp_angle(rot.y, rot.y + joyPos.x * speed * kTurnRate, 2 * dt);
}

// The attitude indicator from the model's rotation of the last frame, then the attitude.
void HeliController::show_attitude() {
    Object& meter = angleVal->object();
    const Vec3 mp = meter.local_position();
    meter.set_local_position({mp.x, kMeterTravel * aircraft_obj->local_rotation().x, mp.z});
    meter.set_local_rotation(Quat::from_euler({0, 0, rot.z}));
    object().set_local_rotation(Quat::from_euler(rot));
}

// The ground holds a lowered gear over land; the ceiling holds everything.
void HeliController::hold_height_limits() {
    const Vec3 p = object().position();
    const float ceiling = float(transform_y_val);
    if (p.y <= kGroundHeight && !isGravity) {
        if (isLandingGear && !rayCast::isWater) object().set_position({p.x, kGroundHeight, p.z});
    } else if (p.y >= ceiling) {
        object().set_position({p.x, ceiling - kCeilingMargin, p.z});
    }
}

// The hold control brings the speed down with no boost; released, the boost factor eases back.
void HeliController::hold_and_boost(float dt) {
    const plane_activator* act = plane_activator::instance.get();
    if (act && act->buttonHold) {
        speedBoost = 0;
        speed = lerp(speed, 0, dt);
        btnHold->set_active(true);
    } else {
        speedBoost = lerp(speedBoost, x1Btn->active_self() ? kBoostOff : kBoostOn, kBoostRate * dt);
        btnHold->set_active(false);
    }
}

void HeliController::fall(float amount, float multiplier, bool pitch) {
    // The body is normally fetched 0.1 s after scene start; a stall in the first frames must
    // not find it missing.
    if (!rig) getComponent();
    if (rig) rig->useGravity = true;
    isGravity = true;
    object().translate(Vec3::forward() * (amount * float(isPlane_Exspeed) * dt() * multiplier),
                       Space::Self);
    if (pitch) rot.x = lerp_angle(rot.x, float(bend_yAxis + kFastPitchExtra) * kFallNose, 2 * dt());
}

// ---- the height sample ----

void HeliController::calculateHeight() {
    heightVal = height();
    if (heightVal < float(gear_hide_height)) {
        if (heightVal < kGearAwayHeight) {
            if (landingGear->active_self()) landing_Gear_btn_down();
        } else if (!landingGear->active_self() && gear_anim && !isGravity) {
            anim_Gear_btn->state("landing_gear_btn").speed = 1;
            anim_Gear_btn->play("landing_gear_btn");
            landingGear->set_active(true);
            landing_Gear_btn_anim = true;
            invoke(&HeliController::play_blink, kBlinkDelay);
            if (!set_if_Fly) {
                set_if_Fly = true;
                landingGearPressed->set_active(true);
                landingGearUnpressed->set_active(false);
                landingGearUnpressed_txt->set_active(false);
            }
        }
        if (isLandingGear) {
            if (heightVal < kBrakeHeight && !rayCast::isWater)
                brake_btn_up();
            else if (heightVal > kBrakeHeight)
                brake_btn_down();
        }
        alert_for_Altitude->set_active(false);
    } else if (landingGear->active_self()) {
        landing_Gear_btn_down();
    }

    Speed_particles->set_active(heightVal > particles_activation_height &&
                                speed > kGroundStickSpeed && !MissionFlags::isPause &&
                                !MissionView::current.fuel_offer_shown());

    check_area();
}

// ---- the mission area ----

void HeliController::check_area() {
    const MissionEntry* mission = Catalogue::get().mission(runtime().scene_name);
    if (mission && !mission->area) return;
    const float d = distance(player_center_object->position(), center_object->position());
    if (d > float(boundry_val))
        exceedLimit();
    else if (boundry_val != 0)
        counter_val->set_enabled(false);
}

void HeliController::exceedLimit() {
    // One frame time per 0.1 s sample: the time outside grows slower than the clock.
    boundry_alarming += dt();
    if (boundry_alarming > kOutsideAreaLimit) {
        counter_val->text = "Mission Failed ";
        FailureCause::fail(FailureCause::kArea);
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
        FailureCause::fail(FailureCause::kArea);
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
    invoke(&HeliController::comp, kCompleteDelay);
}

void HeliController::planecontroller_destroy() {
    for (auto& cam : All_camera)
        cam->set_enabled(false);
    mCameraObj->set_enabled(true);
}

// ---- small operations ----

void HeliController::speedo() {
    displayV = speed * kDisplayFactor;
    // The needle reads what the label shows, so it stays a real angle too.
    const float limit = kReadoutLimit * kReadoutDivisor;
    const float shown = std::isnan(displayV) ? 0 : std::clamp(displayV, -limit, limit);
    spText->text = three_digits(shown / kReadoutDivisor);
    uiNeedle->set_rotation(Quat::from_euler({0, 0, kNeedleRest - shown / 2}));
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
    cancel_invoke(&HeliController::shadow_withWing);
    shadow_with_Wings->set_active(false);
    shadow_without_Wings->set_active(false);
}

void HeliController::switch_cam() {
    for (auto& cam : All_camera)
        cam->set_enabled(false);
    All_camera.at(kFallCamera)->set_enabled(true);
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

void HeliController::take_view(const Camera* cam) {
    for (size_t i = 0; i < All_camera.size(); ++i) {
        Camera* c = All_camera[i].get();
        if (!c) continue;
        c->set_enabled(c == cam);
        if (c == cam) camera_Index = int(i);
    }
}

void HeliController::fuel_end_force() {
    switch_cam();
    fall(kStallPush, kStallMultiplier, false);
}

void HeliController::comp() {
    MissionFlags::isComplete = true;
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
    invoke(&HeliController::landingGear_false, kButtonAwayDelay);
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
    invoke(&HeliController::brakeObj_false, kBrakeAwayDelay);
}

void HeliController::brakeObj_false() {
    brakeObj->set_active(false);
}

// ---- cockpit controls ----

void HeliController::landingDownGear() {
    player_numb = chosen_airplane();
    // Fixed gear stays down: the button does nothing the player could mistake for a raise.
    if (const AirplaneEntry* a = Catalogue::get().airplane(player_numb); a && !a->retractable_gear)
        return;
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
        invoke(&HeliController::stopAnim, kGearLockTime);
    };
    if (raise) play(g ? g->raise : nullptr, false);
    if (lower) play(g ? g->lower : nullptr, g && g->lower_backward);
}

void HeliController::stopAnim() {
    gear_anim = true;
}

void HeliController::boostButton() {
    isBoost = !isBoost;
    speedBoost = isBoost ? kBoostOn : kBoostOff;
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
