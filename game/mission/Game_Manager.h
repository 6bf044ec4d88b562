#pragma once
// The mission scene's manager: prepares the mission when the scene starts, applies the life
// check of a first entry, starts play after the intro, and turns a completion or a failure
// into the result dialog with its rewards. One per mission scene.
#include <string>
#include <vector>

#include "game/ads/AdClient.h"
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
struct SceneRequest;

class Game_Manager : public Behaviour {
public:
    // Life a first entry into mission `level` requires; 0 outside 2..9.
    static int level_price(int level);
    // The "level_played" value that makes `level` a first entry; -1 outside 2..9.
    static int first_entry_played(int level);

    bool isDemo_level = false;
    bool isSegull_level = false;
    Ref<Object> segull;
    static inline bool isPause = false;
    static inline bool isComplete = false;
    bool isCompleteOnce = false;
    bool isFailedOnce = true;
    bool onFailedCallOnce = true;
    static inline bool isFailed = false;
    int current_Level = 1;
    static inline int current_Level_unlocked = 1;
    Ref<Text> current_level_text;
    int currentLevelNumber = 0;
    std::vector<Ref<Object>> Player_Collection;
    Ref<Object> player;
    Ref<Object> gamePlay;
    Ref<Animation> play_anim;  // the animation player of gamePlay
    Ref<Object> pauseDialogue;
    Ref<Object> completeDialogue;
    Ref<Object> failedDialogue;
    Ref<Object> joyStick;
    Ref<Object> Camera_Start_anim;
    Ref<Object> main_Camera;
    static inline int score = 0;
    int current_score = 0;
    Ref<Object> loading;
    Ref<Text> life_Health;
    static inline int index = 1000000;
    static inline int sprite_obj_count = 0;
    std::vector<Ref<Object>> stars_on_Complete;
    static inline bool isLevel_Continue = false;
    Ref<Text> cashEarned;
    Ref<Text> lifeCash;
    Ref<Object> throtle_Slider;
    Ref<Slider> th_Slider;
    Ref<Object> handle_anim;
    Ref<Object> hand;
    Ref<Object> squareCheckPoint;
    bool isSquare_Sound = true;
    int player_number = 0;
    Ref<HeliController> hel;  // the flight model on player
    static inline Ref<Game_Manager> instance;
    bool isPlaying = false;
    int add_health_val = 0;
    Ref<Object> Wrong_Landing;
    int level_played = 0;
    AdClient Ad;

    // Fuel gauge and bonus offers. `fuel` has one entry per fuel step; the code only counts
    // them and compares them, it never shows or hides them.
    Ref<Object> Fuel_needle;  // turned about its local z axis
    std::vector<Ref<Object>> fuel;
    Ref<Object> alert_fuel;
    Ref<Object> fuel_Counter_bg;
    Ref<Object> fuel_end_text;
    bool alert_fuel_once = true;
    int fuel_index = 11;
    bool isConsumeFuel = false;
    static inline bool end_fuel_once = false;
    float fuel_decrease_rate = 5;
    Ref<AudioSource> fuel_audio;
    Ref<Object> life_offer;  // the bonus-life offer, shown when a first entry lacks the life
    float fuel_check = -65;  // the needle's angle in degrees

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

    // Controls and animation events.
    void onPauseClick();
    void onResumeClick();
    void Continue();
    void onMenuClick();
    void onNextClick();
    void onRestartClick();
    void fbShare();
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

    // The number the level label shows: the mission's own, from its scene name "LevelN"
    // (`current_Level` where the scene is not named so).
    int mission_number() const;
    void show_health();
    void level_type();
    void mission_complete();
    void mission_Failed();
    void button_click_sound();

private:
    void pause_mission();
    void resume_mission();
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

    const Input* input_ = nullptr;  // the runtime's input module, once found
};

}  // namespace td
