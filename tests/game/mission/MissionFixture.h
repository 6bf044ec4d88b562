#pragma once
// A minimal mission scene built in code: the manager with its dialogs, labels, throttle and
// hint, four airplane slots, and a recording stand-in for the sound manager.
#include <climits>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/collisionDetect.h"
#include "game/mission/destroy_this.h"
#include "game/mission/register.h"
#include "game/state/Profile.h"
#include "game/store/Store_Manager.h"
#include "platform/ads/Ads.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/anim/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"
#include "tests/support/TestWorld.h"

namespace td::testing {

// Records every sound request with the game time it came at.
class SoundRecorder : public Behaviour {
public:
    static constexpr const char* kSounds[] = {
        "flySound_Pause",       "PlayCompleteSound",    "PlayFailedSound",
        "PlayStarSound",        "PlayWelldoneSound",    "PlayButtonSound",
        "PlayPassThroughSound", "PlayFollowRouteSound", "PlayIncreaseSpeedSound",
        "PlaneSoundCheck",      "flySoundCheck"};
    static inline Ref<SoundRecorder> instance;
    std::vector<std::pair<std::string, double>> played;

    static void describe(ClassBuilder<SoundRecorder>& c) {
        c.instance(&SoundRecorder::instance);
        add_ops(c, std::make_index_sequence<std::size(kSounds)>{});
    }
    void created() override { instance = this; }

    // Game times of one sound.
    std::vector<double> times(const std::string& op) const {
        std::vector<double> out;
        for (auto& [name, t] : played)
            if (name == op) out.push_back(t);
        return out;
    }
    size_t count(const std::string& op) const { return times(op).size(); }

private:
    template <size_t I>
    void record() {
        played.emplace_back(kSounds[I], runtime().time().game_time);
    }
    template <size_t... I>
    static void add_ops(ClassBuilder<SoundRecorder>& c, std::index_sequence<I...>) {
        (c.op(kSounds[I], &SoundRecorder::record<I>), ...);
    }
};

// Stands in for the activator's mission clock, which the failed dialog reads by name.
class MissionClock : public Behaviour {
public:
    static inline bool timeOver = false;
    static void describe(ClassBuilder<MissionClock>& c) {
        c.class_value("is_missionTimeOver", &MissionClock::timeOver);
    }
};

// A clip that only has a name and a length: enough for the player's playing test.
inline std::shared_ptr<AnimationClip> clip(const char* name, float length, WrapMode wrap) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->path = name;
    c->length = length;
    c->wrap_mode = wrap;
    return c;
}

// The scene loads the manager asked for, recorded instead of performed.
struct MissionWorld {
    TestWorld w;
    Input* input = nullptr;
    Audio* audio = nullptr;
    Ads* ads = nullptr;
    ScriptedAdNetwork* network = nullptr;
    std::vector<SceneRequest> scene_requests;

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

    // Class-wide values outlive scenes; each test starts from a fresh run.
    static void reset_class_values() {
        Game_Manager::instance = nullptr;
        Game_Manager::isPause = Game_Manager::isComplete = Game_Manager::isFailed = false;
        Game_Manager::end_fuel_once = Game_Manager::isLevel_Continue = false;
        Game_Manager::current_Level_unlocked = 1;
        Game_Manager::score = 0;
        Game_Manager::index = 1000000;
        Game_Manager::sprite_obj_count = 0;
        collisionDetect::isWaterDetected = collisionDetect::environment_collision = false;
        destroy_this::CheckPoint_counter = 0;
        Store_Manager::plane_number = 0;
        MissionClock::timeOver = false;
    }

    MissionWorld() {
        reset_class_values();
        register_mission(w.registry);
        w.registry.add<SoundRecorder>("PlaySound");
        w.registry.add<HeliController>("HeliController");
        w.registry.add<MissionClock>("plane_activator");
        w.registry.add<Animation>("Animation");
        w.registry.add<AudioSource>("AudioSource");
        w.registry.add<Slider>("Slider");
        w.registry.add<Text>("Text");
        w.registry.add<Image>("Image");
        input = &w.runtime.add_module(std::make_unique<Input>());
        audio = &w.runtime.add_module(
            std::make_unique<Audio>(std::make_unique<RecordingAudioBackend>()));
        auto net = std::make_unique<ScriptedAdNetwork>();
        network = net.get();
        ads = &w.runtime.add_module(std::make_unique<Ads>(std::move(net)));
        w.runtime.add_module(std::make_unique<AnimSystem>());
        w.runtime.scene_loader = [this](Runtime&, const SceneRequest& r) {
            scene_requests.push_back(r);
            return false;
        };
        w.runtime.scene_name = "Level2";
        w.runtime.scene_index = 3;
        w.make("PlaySound").add_component<SoundRecorder>();
    }

    Prefs& prefs() { return *w.prefs; }
    SoundRecorder& sounds() { return *SoundRecorder::instance; }

    // Builds the mission; `configure` sets the manager's scene values before its scene starts.
    Game_Manager& build(const std::function<void(Game_Manager&)>& configure) {
        stars.clear();
        planes.clear();
        root = &w.make("Mission");
        auto make = [this](Object& parent, const char* name, bool active = true) -> Object& {
            Object& o = w.make(parent, name);
            o.set_active(active);
            return o;
        };
        gamePlay = &make(*root, "GamePlay", false);
        gamePlayAnim = &gamePlay->add_component<Animation>();
        gamePlayAnim->playAutomatically = false;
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

    void step(int frames = 1) { w.step(frames); }
    void step_seconds(double s) { w.step_seconds(s); }
    double now() const { return w.runtime.time().game_time; }

    // A back-key press and release, one frame each.
    void back_key() {
        input->key_event("Escape", true);
        step();
        input->key_event("Escape", false);
        step();
    }
};

}  // namespace td::testing
