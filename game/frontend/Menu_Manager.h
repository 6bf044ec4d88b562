#pragma once
// The menu scene's manager: its panels (main menu, store, level panel, settings, quit dialog,
// more-games panel, loading screen) and the moves between them, the back key, the first-run
// entries of mission progress, the saved sound switches, the store links, and the level panel
// with the mission briefing and the start of a mission. One per menu scene, on "Main_Menu" or
// one of its children (the store's level-button messages are sent there).
#include <string>
#include <vector>

#include "game/ads/AdClient.h"
#include "platform/anim/Animation.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/Widgets.h"

namespace td {

class Menu_Manager : public Behaviour {
public:
    Ref<Object> menu;
    Ref<Object> store_obj;
    Ref<Object> levelsDialogue;
    Ref<Object> settingDialogue;
    Ref<Object> quitDialogue;
    Ref<Object> More_obj;
    Ref<Object> loading;
    Ref<Object> ad_life_dialogue;
    Ref<Object> bg_Menu_Sprite;
    Ref<Object> bg_Store_Sprite;
    Ref<Object> store_manager_;
    Ref<Object> soundOn;
    Ref<Object> soundOff;
    Ref<Object> musicOn;
    Ref<Object> musicOff;
    bool deletePrefs = false;
    bool unlock_All_levels = false;
    std::vector<Ref<Object>> levels_buttons;
    std::vector<Ref<Object>> levels_disable_buttons;
    std::vector<Ref<Object>> plane_images;
    Ref<Text> missions_Text;
    Ref<Text> level_Number_Text;
    Ref<Object> start;
    Ref<Object> start_disable;
    Ref<Object> locked_level1;
    Ref<Object> locked_level2;
    std::vector<Ref<Text>> mission;
    std::vector<std::string> all_objective_text;
    float letterPause = 0.2f;

    // Internal state.
    bool isEscape = false;
    bool anim_played = true;
    bool isSound = true;
    bool isMusic = true;
    int level_number = 1;
    int level_unlocked = 1;
    int level_played = 0;
    std::vector<std::string> obj_text;

    // The store was opened to start a game (play mode).
    static inline bool isPlay = false;

    // Life a level needs while it is the next one to be paid for; 0 outside 1..9.
    static int level_price(int level);

    static void describe(ClassBuilder<Menu_Manager>& c);
    void created() override;
    void started() override;
    void frame() override;

    // Navigation.
    void play();
    void store_View();
    void storeToMenu();
    void select_level_dialogue();
    void levelToMenu();
    void setting();
    void backToMenu();
    void noButton();
    void yesButton();
    void Cancel_more();
    void show_more_games();  // the main menu's More: opens the more-games panel

    // Closing starters and their finishers (delayed calls).
    void play_click_anim();
    void storeToMenu_anim_play();
    void level_2_menu();
    void back_2_menu();
    void play_quit();
    void delay_play();
    void store_2_menu();
    void level_2_menu_activation();
    void back_2_menu_anim();
    void play_click_anim_active();
    void quit_reverse_anim();
    void anim_played_set();

    // Switches, links and the rest.
    void sound();
    void music();
    void MenuSound_click(bool status);
    void MenuMusic_click(bool status);
    void share();
    void fbShare();
    void OnClick_More();
    void more_Link();
    void Onclick_Airplane_icon();
    void Onclick_Marvolt();
    void Onclick_1();
    void click_sound();

    // The level panel.
    void level1_Button();
    void level2_Button();
    void level3_Button();
    void level4_Button();
    void level5_Button();
    void level6_Button();
    void level7_Button();
    void level8_Button();
    void level9_Button();
    void level_selection_pannel();
    void print_text();
    void disable_text();
    void load_level();
    void activate_loading();
    void level1();
    void level2();
    void level3();
    void level4();
    void level5();
    void level6();
    void level7();
    void level8();
    void level9();
    void startLevel();

private:
    void select_level(int n);
    Routine type_briefing();
    void load_mission(int n);
    void reverse_play(const Ref<Animation>& player, const char* clip);
    void reset_clip(const Ref<Animation>& player, const char* clip);
    void request_interstitial();
    void open_store_link(const std::string& url);
    void set_sound_switch(bool music, bool status);
    int sound_switch(bool music) const;

    Ref<Animation> menu_ani;
    Ref<Animation> store_ani;
    Ref<Animation> level_ani;
    Ref<Animation> setting_ani;
    Ref<Animation> quit_ani;
    AdClient Ad;
};

}  // namespace td
