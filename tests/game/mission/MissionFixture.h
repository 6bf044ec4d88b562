/*
 * Builds a mission in memory and lets a test drive it frame by frame. The MissionWorld constructor
 * registers the components, adds the input, audio, advert and animation modules and resets the
 * class-wide values. A test then fills the profile, calls build once the values are in place, and
 * steps. Building only wires the objects; the manager's first frame comes with the first step.
 * Each step also stamps newly requested sounds with game time, so that tests can check when a
 * sound was asked for as well as how often.
 */
#pragma once
// A minimal mission scene built in code: the manager with its dialogs, labels, throttle and
// hint, four airplane slots, and the sound manager, which records what it is asked to play.
#include <climits>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/audio/PlaySound.h"
#include "game/audio/register.h"
#include "game/flight/HeliController.h"
#include "game/flight/plane_activator.h"
#include "game/flight/register.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/collisionDetect.h"
#include "game/mission/destroy_this.h"
#include "game/mission/register.h"
#include "game/state/Choices.h"
#include "game/state/Profile.h"
#include "game/store/Store_Manager.h"
#include "game/store/register.h"
#include "platform/ads/Ads.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/anim/Animation.h"
#include "platform/anim/SmoothFollow.h"
#include "platform/anim/SmoothLookAt.h"
#include "platform/audio/Audio.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/input/Input.h"
#include "platform/render/SceneComponents.h"
#include "platform/ui/Widgets.h"
#include "tests/game/mission/TestCatalogue.h"
#include "tests/support/TestWorld.h"

namespace td::testing {

// What the sound manager was asked for, each with the game time of the frame it came in.
struct SoundLog {
    // Runs parallel to PlaySound::played: entry i here belongs to request i there. That holds as
    // long as the played list only grows during the life of this log.
    std::vector<std::pair<std::string, double>> timed;

    // Stamps the requests that came since the last call.
    void stamp(double now) {
        // Starting at the current size makes repeated calls harmless: with 3 entries stamped and 5
        // requests made, only the last two receive the new time.
        for (size_t i = timed.size(); i < PlaySound::played.size(); ++i)
            timed.emplace_back(PlaySound::played[i], now);
    }
    std::vector<double> times(const std::string& name) const {
        std::vector<double> out;
        for (auto& [n, t] : timed)
            if (n == name) out.push_back(t);
        return out;
    }
    // Counts from the sound manager's own list, so a request that has not been stamped yet is
    // included.
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (auto& p : PlaySound::played)
            n += p == name;
        return n;
    }
};

// A clip that only has a name and a length: enough for the player's playing test.
inline std::shared_ptr<AnimationClip> clip(const char* name, float length, WrapMode wrap) {
    auto c = std::make_shared<AnimationClip>();
    // The name serves as the path too, since no file stands behind the clip.
    c->name = name;
    c->path = name;
    c->length = length;
    c->wrap_mode = wrap;
    return c;
}

// The scene loads the manager asked for, recorded instead of performed.
struct MissionWorld {
    // Declared before the world, so it is constructed first and destroyed last.
    TestCatalogue catalogue;
    TestWorld w;
    Input* input = nullptr;
    Audio* audio = nullptr;
    Ads* ads = nullptr;
    ScriptedAdNetwork* network = nullptr;
    std::vector<SceneRequest> scene_requests;
    SoundLog log;

    // Null until build has run, and pointed at new objects by each later build. The scene owns the
    // objects; these are only views of them.
    Game_Manager* gm = nullptr;
    Object* root = nullptr;
    Object* gamePlay = nullptr;
    Object* pauseDialogue = nullptr;
    Object* completeDialogue = nullptr;
    Object* failedDialogue = nullptr;
    Object* wrongLanding = nullptr;
    Object* fuelEnd = nullptr;
    Object* joyStick = nullptr;
    Object* loading = nullptr;
    Object* segull = nullptr;
    Object* alertFuel = nullptr;
    Object* fuelCounter = nullptr;
    Object* handle = nullptr;
    Object* hand = nullptr;
    Object* square = nullptr;
    Slider* throttle = nullptr;
    Animation* gamePlayAnim = nullptr;
    AudioSource* fuelAudio = nullptr;
    Text* levelText = nullptr;
    Text* lifeText = nullptr;
    Text* cashEarned = nullptr;
    Text* lifeCash = nullptr;
    std::vector<Object*> stars;
    std::vector<Object*> planes;

    MissionWorld() {
        register_sound(w.registry);
        register_store(w.registry);
        register_flight(w.registry);
        register_mission(w.registry);
        w.registry.add<Animation>("Animation");
        w.registry.add<AudioSource>("AudioSource");
        w.registry.add<Slider>("Slider");
        w.registry.add<Text>("Text");
        w.registry.add<Image>("Image");
        input = &w.runtime.add_module(std::make_unique<Input>());
        audio = &w.runtime.add_module(
            std::make_unique<Audio>(std::make_unique<RecordingAudioBackend>()));
        auto net = std::make_unique<ScriptedAdNetwork>();
        // The raw pointer is taken before the network moves into the Ads module, which owns it
        // from then on. It lets a test script the adverts later.
        network = net.get();
        ads = &w.runtime.add_module(std::make_unique<Ads>(std::move(net)));
        w.runtime.add_module(std::make_unique<AnimSystem>());
        // Returning false after recording the request leaves the current scene in place. The
        // lambda holds this object's address, so a MissionWorld must not be moved or copied once
        // constructed.
        w.runtime.scene_loader = [this](Runtime&, const SceneRequest& r) {
            scene_requests.push_back(r);
            return false;
        };
        // Defaults that a test may replace before it builds. The level label takes its number from
        // the name, and restart asks for the index.
        w.runtime.scene_name = "Level2";
        w.runtime.scene_index = 3;
        // Class-wide values outlive scenes; each test starts from a fresh run.
        w.registry.reset_class_values();
        Choices::plane_number = 0;
        w.make("PlaySound").add_component<PlaySound>();
    }

    Prefs& prefs() { return *w.prefs; }
    const SoundLog& sounds() {
        // Requests made by a direct handler call, with no step after it, get their stamp here.
        log.stamp(now());
        return log;
    }

    // Builds the mission; `configure` sets the manager's scene values before its scene starts.
    Game_Manager& build(const std::function<void(Game_Manager&)>& configure) {
        // Emptied so that a second build in the same world does not mix pointers from the cleared
        // scene with new ones.
        stars.clear();
        planes.clear();
        root = &w.make("Mission");
        auto make = [this](Object& parent, const char* name, bool active = true) -> Object& {
            Object& o = w.make(parent, name);
            o.set_active(active);
            return o;
        };
        // Starts hidden, like the joystick, so a test can see the manager show it. The dialogs and
        // the loading overlay start visible for the opposite reason.
        gamePlay = &make(*root, "GamePlay", false);
        gamePlayAnim = &gamePlay->add_component<Animation>();
        gamePlayAnim->playAutomatically = false;
        // The two lengths set the timing that the hint tests rely on: the intro clip ends after
        // one second, and the hint loops until something stops it.
        gamePlayAnim->clips = {clip("game_play", 1, WrapMode::Once),
                               clip("throttle_slide", 1, WrapMode::Loop)};
        pauseDialogue = &make(*root, "PauseDialogue");
        completeDialogue = &make(*root, "CompleteDialogue");
        failedDialogue = &make(*root, "FailedDialogue");
        wrongLanding = &make(*failedDialogue, "WrongLanding", false);
        fuelEnd = &make(*failedDialogue, "FuelEnd", false);
        joyStick = &make(*root, "JoyStick", false);
        loading = &make(*root, "Loading");
        segull = &make(*root, "Segull", false);
        alertFuel = &make(*root, "AlertFuel", false);
        fuelCounter = &make(*root, "FuelCounter", false);
        Object& th = make(*gamePlay, "Throttle");
        throttle = &th.add_component<Slider>();
        handle = &make(*root, "Handle");
        handle->add_component<Image>();
        hand = &make(*root, "Hand");
        square = &make(*root, "Square");
        square->set_position({0, 0, 500});
        levelText = &make(*root, "LevelText").add_component<Text>();
        lifeText = &make(*root, "LifeText").add_component<Text>();
        cashEarned = &make(*completeDialogue, "CashEarned").add_component<Text>();
        lifeCash = &make(*completeDialogue, "LifeCash").add_component<Text>();
        // A text the manager would not write itself, so a label that was left alone can be told
        // from one that was set to "0".
        lifeCash->text = "-";
        for (int i = 0; i < 3; ++i) {
            Object& s = make(*completeDialogue, ("Star" + std::to_string(i)).c_str(), false);
            stars.push_back(&s);
        }
        for (int i = 0; i < 4; ++i) {
            Object& p = make(*root, ("Plane" + std::to_string(i)).c_str());
            p.add_component<HeliController>().set_enabled(false);
            planes.push_back(&p);
        }

        fuelAudio = &make(*root, "FuelAlarm").add_component<AudioSource>();
        Object& host = make(*root, "Game_Manager");
        gm = &host.add_component<Game_Manager>();
        gm->gamePlay = gamePlay;
        gm->pauseDialogue = pauseDialogue;
        gm->completeDialogue = completeDialogue;
        gm->failedDialogue = failedDialogue;
        gm->Wrong_Landing = wrongLanding;
        gm->fuel_end_text = fuelEnd;
        gm->joyStick = joyStick;
        gm->loading = loading;
        gm->segull = segull;
        gm->alert_fuel = alertFuel;
        gm->fuel_Counter_bg = fuelCounter;
        // The manager receives the object that carries the slider, while tests move the slider
        // component through the throttle pointer.
        gm->throtle_Slider = &th;
        gm->handle_anim = handle;
        gm->hand = hand;
        gm->current_level_text = levelText;
        gm->fuel_audio = fuelAudio;
        gm->life_Health = lifeText;
        gm->cashEarned = cashEarned;
        gm->lifeCash = lifeCash;
        for (Object* s : stars)
            gm->stars_on_Complete.emplace_back(s);
        for (Object* p : planes)
            gm->Player_Collection.emplace_back(p);
        gm->current_Level = 2;
        // Comes last, after all the wiring and the default level, so a test can override or clear
        // any field.
        configure(*gm);
        return *gm;
    }
    Game_Manager& build() {
        return build([](Game_Manager&) {});
    }

    // Errors the manager itself logged (the airplanes' flight models here have no cockpit).
    int manager_errors() const {
        int n = 0;
        for (auto& l : w.log.lines())
            if (l.level == LogLevel::Error && l.text.find("Game_Manager") != std::string::npos) ++n;
        return n;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            w.step();
            // Stamping after every frame, and not once after the loop, gives each sound the time
            // of its own frame.
            log.stamp(now());
        }
    }
    // Adding 0.5 before the cut rounds to the nearest frame: 0.25 s gives 15 and 1.9 s gives 114.
    // The count is in frames, so it does not shrink or grow with the time scale.
    void step_seconds(double s) { step(int(s * 60 + 0.5)); }
    double now() const { return w.runtime.time().game_time; }

    // A back-key press and release, one frame each.
    void back_key() {
        // The key stays down for a whole frame and is released in the next, so two calls in a row
        // count as two separate presses.
        input->key_event("Escape", true);
        step();
        input->key_event("Escape", false);
        step();
    }
};

}  // namespace td::testing
