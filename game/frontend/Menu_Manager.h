#pragma once
// The menu scene's manager: its panels (main menu, store, level panel, settings, quit dialog,
// more-games panel, loading screen) and the moves between them, the back key, the first-run
// entries of mission progress, the saved sound and ghost switches, the store links, and the level
// panel with the mission briefing (and the mission's best run, when one is kept) and the start of a
// mission. One per menu scene, on "Main_Menu" or
// one of its children (the store's level-button messages are sent there).
#include <string>
#include <vector>

#include "game/ads/AdClient.h"
#include "game/state/Choices.h"
#include "platform/anim/Animation.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/Widgets.h"

namespace td {

class Menu_Manager : public Behaviour {
public:
    // Scene references: the panels.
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
    Ref<Object> store_manager_;  // carries the Store_Manager
    Ref<Object> soundOn;
    Ref<Object> soundOff;
    Ref<Object> musicOn;
    Ref<Object> musicOff;
    // Optional: the ghost switch's two faces (the best run flying beside the player).
    Ref<Object> ghostOn;
    Ref<Object> ghostOff;
    // Scene references: the level panel, one entry per mission of the catalogue.
    std::vector<Ref<Object>> levels_buttons;          // a level's look while selected
    std::vector<Ref<Object>> levels_disable_buttons;  // its look while not selected
    std::vector<Ref<Object>> plane_images;            // level 1 shows the first of three
    Ref<Text> missions_Text;                          // the price line
    Ref<Text> level_Number_Text;
    Ref<Object> start;               // the start control
    Ref<Object> start_disable;       // its greyed look, a level not open
    Ref<Object> locked_level1;       // lock overlays, a mission's
    Ref<Object> locked_level2;       // `lock_overlay` 0 and 1
    std::vector<Ref<Text>> mission;  // a label per briefing
    // Optional looks, one per mission: the chosen mission's highlight, on whichever page it
    // is, and the greyed, padlocked look of a mission whose start is not open yet.
    std::vector<Ref<Object>> levels_highlight;
    std::vector<Ref<Object>> levels_locked;
    // Optional: a passing notice of what a link or SHARE did, and its text.
    Ref<Object> toast;
    Ref<Text> toast_Text;

    // Scene values.
    bool deletePrefs = false;        // developer switch: the profile is wiped every frame
    bool unlock_All_levels = false;  // developer switch: every mission open at creation
    std::vector<std::string> all_objective_text;  // the briefings, one per mission
    float letterPause = 0.2f;  // seconds after each typed character of a briefing
    float toastTime = 2.5f;    // seconds a notice stays

    // Class-wide values (kept across scene loads).
    // The store was opened to start a game (game/state/Choices.h).
    static inline bool& isPlay = Choices::isPlay;

    // Life a level needs while it is the next one to be paid for (the catalogue's price); 0
    // for a level the catalogue does not have.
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
    // The ghost switch: `status` is the state it asks for, saved in the profile at once.
    void MenuGhost_click(bool status);
    bool ghosts_on() const;
    void share();
    void fbShare();
    void OnClick_More();
    void more_Link();
    void Onclick_Airplane_icon();
    void Onclick_Marvolt();
    void Onclick_1();
    void click_sound();
    void hide_toast();  // delayed call: the notice goes

    // The level panel. The level buttons' operations "level1_Button" … and the delayed loads
    // "level1" … are registered for every mission of the catalogue (at least nine).
    void select_level(int n);  // "levelN_Button"
    void load_mission(int n);  // "levelN": loads the mission's scene
    int selected_level() const { return level_number; }
    void level_selection_pannel();
    void print_text();
    void disable_text();
    void load_level();
    void activate_loading();
    void startLevel();

private:
    // Run-time state.
    bool isEscape = false;    // the back key's toggle
    bool anim_played = true;  // the back key is not resting
    bool isSound = true;
    bool isMusic = true;
    int level_number = 1;               // the selected level
    int level_unlocked = 1;             // copy of "level_Unlocked"
    int level_played = 0;               // copy of "level_played"
    std::vector<std::string> obj_text;  // the briefings in use

    Routine type_briefing();
    void set_start_control(int n);
    void reverse_play(const Ref<Animation>& player, const char* clip);
    void reset_clip(const Ref<Animation>& player, const char* clip);
    void request_interstitial();
    void open_store_link(const std::string& url);
    void show_toast(const std::string& text);
    bool level_open(int n) const;  // its start control is enabled
    void show_level_looks();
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
