#pragma once
// The mission scene's manager: prepares the mission when the scene starts, chooses the airplane,
// applies the life check of a first entry, starts play after the intro, and turns the first
// outcome (a completion or a failure) into the result dialog with its rewards. It also carries
// the fuel gauge, the low-fuel offer and the bonus-life offer. One per mission scene; its
// mission's values (life price, reward row's rules, the landing's marker count) come from the
// catalogue entry of the running scene.
#include <string>
#include <vector>

#include "game/ads/AdClient.h"
#include "game/state/Choices.h"
#include "game/state/MissionFlags.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Animation;
class AudioSource;
class HeliController;
class Input;
class PlaySound;
class Slider;
class Text;
struct MissionEntry;
struct SceneRequest;

class Game_Manager : public Behaviour {
public:
    // Life a first entry into the missions of reward row `level` requires; 0 for a row no
    // mission of the catalogue has.
    static int level_price(int level);
    // The "level_played" value that makes `level` a first entry (the place of the row's first
    // mission, less one); -1 for a row no mission has.
    static int first_entry_played(int level);

    // Scene references: the dialogs and the HUD parts the handlers show and hide.
    Ref<Object> segull;                          // the seagull intro, shown when it begins
    Ref<Text> current_level_text;                // the mission's number
    std::vector<Ref<Object>> Player_Collection;  // one airplane per catalogue airplane
    Ref<Object> gamePlay;                        // the in-flight controls
    Ref<Object> pauseDialogue;
    Ref<Object> completeDialogue;
    Ref<Object> failedDialogue;
    Ref<Object> joyStick;
    Ref<Object> Camera_Start_anim;  // the intro camera: smooth look-at, then smooth follow
    Ref<Object> main_Camera;        // the gameplay camera and its follow behaviour
    Ref<Object> loading;            // shown while a scene change is pending
    Ref<Text> life_Health;          // "CASH: " and the life, once play starts
    std::vector<Ref<Object>> stars_on_Complete;  // the complete dialog's three stars
    Ref<Text> cashEarned;
    Ref<Text> lifeCash;
    Ref<Object> throtle_Slider;  // carries the throttle's slider
    Ref<Object> handle_anim;     // the throttle hint's handle and hand
    Ref<Object> hand;
    Ref<Object> squareCheckPoint;  // may be unset: its approach plays the pass-through sound
    Ref<Object> Wrong_Landing;     // may be unset: the failed dialog's wrong-landing banner
    Ref<Text> reason_text;         // may be unset: the failed dialog's line saying what happened
    // The fuel gauge and the offers. `fuel` has one entry per fuel step; the code only counts
    // them and compares them, it never shows or hides them.
    Ref<Object> Fuel_needle;  // turned about its local z axis
    std::vector<Ref<Object>> fuel;
    Ref<Object> alert_fuel;       // the low-fuel offer
    Ref<Object> fuel_Counter_bg;  // the resume countdown after a decline
    Ref<Object> fuel_end_text;    // the failed dialog's fuel-end banner
    Ref<AudioSource> fuel_audio;  // the low-fuel alarm
    Ref<Object> life_offer;       // may be unset: the bonus-life offer of a held first entry

    // Scene values.
    bool isDemo_level = false;     // shows the throttle hint
    bool isSegull_level = false;   // opens with the seagull intro
    int current_Level = 1;         // the reward row: written to "level_Unlocked" on completion
    int fuel_index = 11;           // fuel steps left; below 0 is empty
    float fuel_decrease_rate = 5;  // seconds between two fuel ticks
    float fuel_check = -65;        // the needle's angle in degrees

    // Class-wide values. The mission's shared flags and the player's choices live in
    // game/state; these names are the ones data files and summaries use.
    static inline bool& isPause = MissionFlags::isPause;
    static inline bool& isComplete = MissionFlags::isComplete;
    static inline bool& isFailed = MissionFlags::isFailed;
    static inline bool& end_fuel_once = MissionFlags::end_fuel_once;
    static inline bool& isLevel_Continue = Choices::isLevel_Continue;
    static inline int& current_Level_unlocked = Choices::current_Level_unlocked;
    static inline int score = 0;               // cash, loaded at mission start
    static inline int index = 1000000;         // life, loaded at mission start
    static inline int sprite_obj_count = 0;    // markers collected in this mission
    static inline Ref<Game_Manager> instance;  // the loaded mission's manager

    // Run-time state.
    bool isPlaying = false;  // play has started: the airplane may fly (shown to it below)
    // Set as the result dialog shows: "complete" or "failed", and for a failure what ended the
    // flight ("terrain", "sea", "area", "fuel", "time" or "off_zone"); "" before.
    std::string outcome;
    std::string reason;
    AdClient Ad;  // the manager's own, for interstitial requests

    static void describe(ClassBuilder<Game_Manager>& c);
    void created() override;
    void started() override;
    void frame() override;

    // Delayed calls.
    void segull_camera();
    void time_scale_down();
    void game_Play_active();
    void game_Play_Sound();
    void play_throtle_animation();
    void countScore();
    void mission_complete_Reward();
    void mission_complete_Welldone();
    void active_gameplay();
    // From the bird strike, as it shows the controls: the intro no longer hides them.
    void intro_ended();

    // Controls and animation events.
    void onPauseClick();
    void onResumeClick();
    void Continue();
    void onMenuClick();
    void onNextClick();
    void onRestartClick();
    void fbShare();
    // The result dialog's replay button: the flight just flown, shown again by the program.
    void onWatchReplayClick();
    void came_on();
    void alert_dialogue();
    // The fuel tick, every `fuel_decrease_rate` seconds from mission start.
    void changeFuelImage();
    // The low-fuel offer: take it (a full tank) or decline it (a countdown, then 2 steps).
    void Bonus_fuel();
    void bonus_fuel_granted(int fuel_val);
    void close_fuel_bonus();
    // The bonus-life offer: the life this mission's first entry needs, then back to the menu.
    void Bonus_health();
    void bonus_health_granted();

    // Advert hooks: they only read the advert switch.
    void showAdmob_Banner();
    void HideAdmobBanner();
    void popUpAd();

    // The number the level label shows: the mission's place in the catalogue (`current_Level`
    // where the scene is no catalogue mission).
    int mission_number() const;
    void show_health();
    void level_type();
    void mission_complete();
    void mission_Failed();
    void button_click_sound();
    // The player's sentence for a failure reason; "" for an unknown one.
    static std::string reason_sentence(const std::string& why);

    // Read-only views for tests and the inspector.
    bool intro_controls_hidden() const { return intro_hides_controls; }
    bool failed_for_fuel() const { return fuel_failure; }
    Object* chosen_player() const { return player.get(); }
    HeliController* flight() const { return hel.get(); }
    int reloaded_scene() const { return currentLevelNumber; }
    bool fuel_in_use() const { return isConsumeFuel; }
    bool offer_still_to_make() const { return alert_fuel_once; }

private:
    // The catalogue entry of the running scene, or null.
    const MissionEntry* mission() const;
    void set_playing(bool on);
    void pause_mission();
    void resume_mission();
    void end_offers();
    void decide_outcome();
    std::string failure_reason() const;
    void check_fuel_rest();
    void play_sound(void (PlaySound::*op)());
    void request_interstitial();
    void set_time_scale(float s);
    void set_listener_volume(float v);
    void play_game_play_clip();
    void play_clip(const char* clip, bool stop_others);
    bool clip_playing(const char* clip) const;
    void mute_fuel_audio(bool mute);
    void make_fuel_offer();
    void move_fuel_needle();
    void load_scene(SceneRequest r);
    bool ads_switch_on();

    // Run-time state (named in describe).
    bool isCompleteOnce = false;        // completion not handled yet
    bool isFailedOnce = true;           // failure not handled yet
    bool onFailedCallOnce = true;       // the failure's advert hooks not scheduled yet
    int currentLevelNumber = 0;         // the scene index a restart or the life offer reloads
    Ref<Object> player;                 // the airplane in use
    Ref<Animation> play_anim;           // the animation player of gamePlay
    int current_score = 0;              // this mission's cash reward
    Ref<Slider> th_Slider;              // the slider of throtle_Slider
    bool isSquare_Sound = true;         // the pass-through sound has not played
    int player_number = 0;              // the chosen airplane, copied when created
    Ref<HeliController> hel;            // the flight model on player
    int add_health_val = 0;             // life after the completion reward
    int level_played = 0;               // mirror of the saved "level_played"
    bool alert_fuel_once = true;        // the low-fuel offer not made yet
    bool isConsumeFuel = false;         // the throttle was opened at a tick
    bool intro_hides_controls = false;  // the seagull intro holds the controls hidden
    float paused_time_scale = 1;        // the time scale a pause found, given back on resume
    int fuel_rest_ticks = 0;       // ticks in a row with an empty tank and the airplane at rest
    bool fuel_failure = false;     // the mission failed because the tank ran dry at rest
    bool landed_off_zone = false;  // the landing came before the entries the mission asks for
    bool hint_dismissed = false;   // the throttle moved: the hint is gone for this mission

    const Input* input_ = nullptr;  // the runtime's input module, once found
};

}  // namespace td
