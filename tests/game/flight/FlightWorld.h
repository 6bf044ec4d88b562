/*
 * Builds a flight scene in memory so that tests can step it frame by frame. The FlightWorld
 * constructor registers the classes, resets class-wide values, adds input and recorded audio,
 * creates cameras, HUD and airplane, and wires them all into one HeliController. No frame runs
 * during construction: scene start happens in a test's first step, so a value that scene start
 * resets has to be set after that step. The pointers kept in the fixture are borrowed from the
 * scene and last as long as it does. Flags, stick and mission view are static, so two fixtures
 * alive together would share them.
 */
#pragma once
// A small mission scene built in code: one airplane with every reference its flight model needs,
// the HUD objects it drives, four cameras, an activator and a stand-in mission manager.
#include <memory>
#include <string>

#include "game/audio/PlaySound.h"
#include "game/flight/Aircraft_Handle.h"
#include "game/flight/HeliController.h"
#include "game/flight/MissionView.h"
#include "game/flight/plane_activator.h"
#include "game/flight/rayCast.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/collisionDetect.h"
#include "game/register.h"
#include "game/store/Store_Manager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/register.h"
#include "platform/audio/Audio.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/audio/register.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/register.h"
#include "platform/render/SceneComponents.h"
#include "platform/render/register.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/register.h"
#include "tests/game/mission/TestCatalogue.h"
#include "tests/support/TestWorld.h"

namespace td::testing {

// Fills in just the name, path and length, which is enough for tests that ask is_playing by name.
// The path follows from the name: "Wings_open" gives clips/Wings_open.json.
inline std::shared_ptr<AnimationClip> clip(const std::string& name, float length = 1) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->path = "clips/" + name + ".json";
    c->length = length;
    return c;
}

// Puts platform and game classes into one registry. Callers run it before reset_class_values and
// before looking up HeliController by type, since both work on what is registered.
inline void register_everything(Registry& r) {
    register_ui(r);
    register_anim(r);
    register_audio(r);
    register_physics(r);
    register_render(r);
    register_game(r);
}

struct AirplaneSetup {
    // Height 2 is the ground height of the flight model and lies below the 2.3 above which a slow
    // airplane stalls, so a default airplane rests quietly.
    Vec3 position{0, 2, 0};
    Vec3 euler{0, 0, 0};
    // True means launched in the air: scene start keeps the throttle, and the speed is held at 0.4
    // for the first second.
    bool isFly = false;
    float throttle = 0;  // the slider's value in the scene (scene start zeroes it unless isFly)
    std::string scene = "Level1";
    bool physics = false;  // a physics world, for triggers, collisions and rays
};

struct FlightWorld {
    TestCatalogue catalogue;
    TestWorld w;
    Game_Manager manager;  // stands in for the mission manager; not part of the scene
    Input* input = nullptr;
    RecordingAudioBackend* audio = nullptr;
    HeliController* heli = nullptr;
    Object* plane = nullptr;
    Object* model = nullptr;
    Rigidbody* body = nullptr;
    Animation* wings = nullptr;
    Animation* gear = nullptr;
    Animation* gear2 = nullptr;
    // Order matters: scene start enables entry 0, the camera button moves on to entry 1, and a
    // stall switches to entry 3.
    Camera* cameras[4] = {};
    Slider* throttle = nullptr;
    AudioSource* engine = nullptr;
    Text* speed_label = nullptr;
    Object* needle = nullptr;
    Object* meter = nullptr;
    plane_activator* activator = nullptr;
    // HUD objects by field name.
    Object *x1Btn, *xxBtn, *btnHold, *brakeObj, *landingGear, *landingGearPressed,
        *landingGearUnpressed, *landingGearUnpressed_txt, *alert_for_Altitude, *Speed_particles,
        *air_particles, *shadow_with_Wings, *shadow_without_Wings;

    // The tune callback gets the controller after all references are wired and before scene start,
    // so it can override any public field in time, as the ceiling test does with transform_y_val.
    explicit FlightWorld(const AirplaneSetup& s = {}, void (*tune)(HeliController&) = nullptr) {
        register_everything(w.registry);
        w.registry.reset_class_values();  // class-wide values outlive scenes; start fresh
        if (s.physics) install_physics(w.runtime);
        input = &w.runtime.add_module(std::make_unique<Input>());
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The pointer is taken before the move below, which hands ownership to Audio and leaves
        // the local unique_ptr empty.
        audio = backend.get();
        w.runtime.add_module(std::make_unique<Audio>(std::move(backend)));
        // Set before the first step because the controller behaves differently by scene: the
        // engine loop arrives at once in Level3 but after 2.5 s in Level1.
        w.runtime.scene_name = s.scene;
        // What the mission shows the airplane: play has started.
        MissionView::current = MissionView{&manager, true, nullptr};

        Object& act = w.make("Activator");
        activator = &act.add_component<plane_activator>();

        Object& cams = w.make("Cameras");
        for (int i = 0; i < 4; ++i) {
            cameras[i] = &w.make(cams, "Camera" + std::to_string(i)).add_component<Camera>();
            // All four start disabled, so a test that finds entry 0 enabled after one step knows
            // that scene start did it.
            cameras[i]->set_enabled(false);
        }
        Object& crash_cam = w.make(cams, "CrashCamera");
        Object& landing_cam = w.make(cams, "LandingCamera");

        Object& hud = w.make("HUD");
        hud.add_component<Canvas>();
        Object& th = w.make(hud, "Throttle");
        th.add_component<RectTransform>();
        throttle = &th.add_component<Slider>();
        throttle->value = s.throttle;
        // Makes a HUD child and sets its visibility. The initial state is chosen per object so
        // that a change is visible: Gear and Brake start hidden because tests wait for them to
        // appear.
        auto obj = [&](const char* name, bool shown = true) {
            Object& o = w.make(hud, name);
            o.add_component<RectTransform>();
            o.set_active(shown);
            return &o;
        };
        Object* speed = obj("Speed");
        speed_label = &speed->add_component<Text>();
        needle = obj("Needle");
        meter = obj("AngleMeter");
        x1Btn = obj("x1");
        xxBtn = obj("xx", false);
        btnHold = obj("HoldOn", false);
        brakeObj = obj("Brake", false);
        landingGear = obj("Gear", false);
        landingGearPressed = obj("GearPressed", false);
        landingGearUnpressed = obj("GearUnpressed");
        landingGearUnpressed_txt = obj("GearUnpressedText");
        Object* counter = obj("Counter");
        Object* route = obj("RouteAlert", false);
        Object* route_text = obj("RouteText");
        alert_for_Altitude = obj("AltitudeAlert");
        auto& gear_btn = gear_btn_anim(*landingGear);
        auto& brake_btn = brake_anim(*brakeObj);

        Object& world = w.make("World");
        Object* center = &w.make(world, "Center");
        // Left active on purpose, while the shadows below start hidden: scene start has to turn
        // this one off and the folded shadow on, and a test checks both.
        Speed_particles = &w.make(world, "SpeedParticles");
        air_particles = &w.make(world, "AirParticles");
        air_particles->set_active(false);
        shadow_with_Wings = &w.make(world, "ShadowWings");
        shadow_with_Wings->set_active(false);
        shadow_without_Wings = &w.make(world, "ShadowFolded");
        shadow_without_Wings->set_active(false);

        // The airplane is assembled outside the runtime and handed over at the end, so its
        // components never meet a half-wired controller.
        auto p = std::make_unique<Object>("Plane0");
        plane = p.get();
        plane->set_position(s.position);
        plane->set_euler(s.euler);
        model = &plane->add_child(std::make_unique<Object>("Body"));
        // This body sits on the model child, not on the root that carries the controller. A stall
        // shows in its useGravity flag, while tests read position from the root.
        body = &model->add_component<Rigidbody>();
        body->useGravity = false;
        wings = &model->add_component<Animation>();
        // With automatic play off, is_playing can be true only because the controller started the
        // clip.
        wings->playAutomatically = false;
        wings->clips = {clip("Wings_open"), clip("Wings_close")};
        Object& gear_obj = plane->add_child(std::make_unique<Object>("Gear"));
        gear = &gear_obj.add_component<Animation>();
        gear->playAutomatically = false;
        // Clips are found by exact name, so the unusual spellings here and in the next list have
        // to stay as they are.
        gear->clips = {clip("GearRaise"), clip("ladingGear")};
        gear2 = &gear_obj.add_component<Animation>();
        gear2->playAutomatically = false;
        gear2->clips = {clip("aircraft_landing_Gear"), clip("Boing_landing"),
                        clip("Boeing 737_landing")};
        Object& sound = plane->add_child(std::make_unique<Object>("Engine"));
        engine = &sound.add_component<AudioSource>();
        // Muted and without a clip, so a test can tell whether the controller has put in the
        // engine loop and unmuted it.
        engine->mute = true;
        engine->loop = true;
        AudioSource& fly =
            plane->add_child(std::make_unique<Object>("Fly")).add_component<AudioSource>();
        Object* plane_center = &plane->add_child(std::make_unique<Object>("Center"));

        auto& h = plane->add_component<HeliController>();
        heli = &h;
        h.aircraft_obj = model;
        h.Anim_Car = model;
        h.gearAnim = gear;
        h.gearAnim2 = gear2;
        for (auto* c : cameras)
            h.All_camera.emplace_back(c);
        h.mCameraObj = &crash_cam.add_component<Camera>();
        h.missionCompleteCamera = &landing_cam.add_component<Camera>();
        h.Throttle = throttle;
        h.engineAudio = engine;
        auto loop = std::make_shared<AudioClip>();
        loop->path = "sounds/engine.wav";
        // Silence, but with samples, so the engine loop is not an empty clip.
        loop->samples.assign(44100, 0.0f);
        h.plane_audios = {loop};
        h.plane_fly = &fly;
        h.speedText = speed;
        h.uiNeedle = needle;
        h.angleMeter = meter;
        h.x1Btn = x1Btn;
        h.xxBtn = xxBtn;
        h.btnHold = btnHold;
        h.brakeObj = brakeObj;
        h.landingGear = landingGear;
        h.landingGearPressed = landingGearPressed;
        h.landingGearUnpressed = landingGearUnpressed;
        h.landingGearUnpressed_txt = landingGearUnpressed_txt;
        h.anim_Gear_btn = &gear_btn;
        h.anim_Brake_btn = &brake_btn;
        h.center_object = center;
        h.player_center_object = plane_center;
        h.counter_val = &counter->add_component<Text>();
        h.alert_for_route = route;
        h.counter_text = &route_text->add_component<Text>();
        h.alert_for_Altitude = alert_for_Altitude;
        h.Speed_particles = Speed_particles;
        h.air_particles = air_particles;
        h.shadow_with_Wings = shadow_with_Wings;
        h.shadow_without_Wings = shadow_without_Wings;
        h.isFly = s.isFly;
        if (tune) tune(h);
        // Has to stay last: p is empty afterwards, while plane and the other raw pointers remain
        // valid because the object itself does not move.
        w.runtime.add_root(std::move(p));
    }

    Animation& gear_btn_anim(Object& o) {
        auto& a = o.add_component<Animation>();
        a.playAutomatically = false;
        a.clips = {clip("landing_gear_btn"), clip("landing_gear_btn_blink")};
        return a;
    }
    Animation& brake_anim(Object& o) {
        auto& a = o.add_component<Animation>();
        a.playAutomatically = false;
        a.clips = {clip("brake_anim", 0.67f)};
        return a;
    }

    // The mission starts or stops play, as its view shows the airplane.
    void playing(bool on) { MissionView::current.isPlaying = on; }
    float height() const { return plane->position().y; }
    void step(int frames = 1) { w.step(frames); }
    void step_seconds(double s) { w.step_seconds(s); }
    // Steps until pred holds (at most `max_frames`); false when it never did.
    template <class P>
    bool step_until(P pred, int max_frames = 6000) {
        // The condition is checked before each step, so one that already holds costs no frame. The
        // check after the loop covers the last step: with max_frames 300 the condition is tested
        // up to 301 times.
        for (int i = 0; i < max_frames; ++i) {
            if (pred()) return true;
            step();
        }
        return pred();
    }
    // Sets a field by its registry name, as the inspector would (run-time state too).
    void set_field(const std::string& name, const nlohmann::json& value) {
        // The name has to be a registered field of HeliController. NoReferences limits this to
        // plain values such as numbers and flags; a value that cannot be decoded yields a
        // non-empty error text, which is thrown and fails the test.
        const FieldInfo* f = w.registry.find<HeliController>()->field(name);
        NoReferences r;
        std::string err = f->decode(*heli, value, r);
        if (!err.empty()) throw std::runtime_error(err);
    }
};

}  // namespace td::testing
