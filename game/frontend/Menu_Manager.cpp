// The menu scene's manager.
//
// Sections (marked "// ---- name ----"):
//   creation and scene start
//   the back key
//   navigation
//   closing starters and finishers
//   switches and links
//   the level panel
//   starting a mission
#include "game/frontend/Menu_Manager.h"

#include <algorithm>
#include <string>

#include "game/audio/MyAudioSettings.h"
#include "game/audio/PlaySound.h"
#include "game/mission/BestTimes.h"
#include "game/state/Catalogue.h"
#include "game/state/Choices.h"
#include "game/state/Profile.h"
#include "game/state/SceneRefs.h"
#include "game/store/Store_Manager.h"
#include "platform/ads/Settings.h"
#include "platform/core/Links.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {

Ref<Animation> player_of(const Ref<Object>& o) {
    // Null both for an unset reference and for an object without an Animation. reverse_play and
    // reset_clip accept a null player and do nothing.
    return o ? o->get_component<Animation>() : nullptr;
}

constexpr int kLevelsPerGroup = 3;      // the level panel's pages
constexpr size_t kPlaneImages = 3;      // the level panel's airplane images
constexpr float kFinisherDelay = 1;     // a closing clip's finisher, whatever the clip's length
// Longer than kFinisherDelay: a panel change started by the key is finished after 1 s, before the
// key is accepted again at 2 s. Keep that order when changing either value, or a second press
// could start a closing while the first is still under way.
constexpr float kBackKeyGuard = 2;      // the back key rests this long after it acted
constexpr float kMissionLoadDelay = 6;  // the loading screen before the mission scene

// These strings must match the clip names in the animation players. A name that is not found is
// skipped without a message, while the panel change still takes place.
constexpr const char* kMenuClip = "menu_anim";
constexpr const char* kStoreClip = "store_anim";
constexpr const char* kLevelsClip = "levels_anim";
constexpr const char* kSettingClip = "setting_anim 1";
constexpr const char* kQuitClip = "quit_anim";

}  // namespace

int Menu_Manager::level_price(int level) {
    const MissionEntry* m = Catalogue::get().mission(level);
    // A level outside the catalogue costs 0, so a price comparison alone does not stop it;
    // load_level looks for the entry separately.
    return m ? m->price : 0;
}

void Menu_Manager::describe(ClassBuilder<Menu_Manager>& c) {
    c.field("menu", &Menu_Manager::menu);
    c.field("store_obj", &Menu_Manager::store_obj);
    c.field("levelsDialogue", &Menu_Manager::levelsDialogue);
    c.field("settingDialogue", &Menu_Manager::settingDialogue);
    c.field("quitDialogue", &Menu_Manager::quitDialogue);
    c.field("More_obj", &Menu_Manager::More_obj);
    c.field("loading", &Menu_Manager::loading);
    c.field("ad_life_dialogue", &Menu_Manager::ad_life_dialogue);
    c.field("bg_Menu_Sprite", &Menu_Manager::bg_Menu_Sprite);
    c.field("bg_Store_Sprite", &Menu_Manager::bg_Store_Sprite);
    c.field("store_manager_", &Menu_Manager::store_manager_);
    c.field("soundOn", &Menu_Manager::soundOn);
    c.field("soundOff", &Menu_Manager::soundOff);
    c.field("musicOn", &Menu_Manager::musicOn);
    c.field("musicOff", &Menu_Manager::musicOff);
    c.field("ghostOn", &Menu_Manager::ghostOn);
    c.field("ghostOff", &Menu_Manager::ghostOff);
    c.field("deletePrefs", &Menu_Manager::deletePrefs);
    c.field("unlock_All_levels", &Menu_Manager::unlock_All_levels);
    c.field("levels_buttons", &Menu_Manager::levels_buttons);
    c.field("levels_disable_buttons", &Menu_Manager::levels_disable_buttons);
    c.field("plane_images", &Menu_Manager::plane_images);
    c.field("missions_Text", &Menu_Manager::missions_Text);
    c.field("level_Number_Text", &Menu_Manager::level_Number_Text);
    c.field("start", &Menu_Manager::start);
    c.field("start_disable", &Menu_Manager::start_disable);
    c.field("locked_level1", &Menu_Manager::locked_level1);
    c.field("locked_level2", &Menu_Manager::locked_level2);
    c.field("mission", &Menu_Manager::mission);
    c.field("levels_highlight", &Menu_Manager::levels_highlight);
    c.field("levels_locked", &Menu_Manager::levels_locked);
    c.field("toast", &Menu_Manager::toast);
    c.field("toast_Text", &Menu_Manager::toast_Text);
    c.field("all_objective_text", &Menu_Manager::all_objective_text);
    c.field("letterPause", &Menu_Manager::letterPause).range(0, 10);
    c.field("toastTime", &Menu_Manager::toastTime).range(0.1f, 60);
    c.state("isEscape", &Menu_Manager::isEscape);
    c.state("anim_played", &Menu_Manager::anim_played);
    c.state("isSound", &Menu_Manager::isSound);
    c.state("isMusic", &Menu_Manager::isMusic);
    c.state("level_number", &Menu_Manager::level_number);
    c.state("level_unlocked", &Menu_Manager::level_unlocked);
    c.state("level_played", &Menu_Manager::level_played);

    // Each mission of the catalogue has its two button looks, its briefing label and its text.
    c.check([](const Menu_Manager& m) -> std::string {
        const size_t levels = size_t(Catalogue::get().mission_count());
        auto count = [levels](const char* name, size_t have, size_t need) -> std::string {
            if (have >= need) return "";
            std::string e = std::string(name) + ": needs " + std::to_string(need) +
                            " entries, has " + std::to_string(have);
            if (need == levels)
                e += " (one per mission of missions.json: the menu scene is written from the "
                     "catalogue by tools/world, so add a mission there and run make world)";
            return e;
        };
        // Stops at the first list that is too short, so a second short list is reported only after
        // the first has been filled. Longer lists pass, since count compares with >=.
        for (std::string e :
             {count("levels_buttons", m.levels_buttons.size(), levels),
              count("levels_disable_buttons", m.levels_disable_buttons.size(), levels),
              count("plane_images", m.plane_images.size(), kPlaneImages),
              count("mission", m.mission.size(), levels),
              count("all_objective_text", m.all_objective_text.size(), levels)})
            if (!e.empty()) return e;
        return "";
    });

    c.class_value("isPlay", &Choices::isPlay, false);

    c.op("play", &Menu_Manager::play);
    c.op("store_View", &Menu_Manager::store_View);
    c.op("storeToMenu", &Menu_Manager::storeToMenu);
    c.op("select_level_dialogue", &Menu_Manager::select_level_dialogue);
    c.op("levelToMenu", &Menu_Manager::levelToMenu);
    c.op("setting", &Menu_Manager::setting);
    c.op("backToMenu", &Menu_Manager::backToMenu);
    c.op("noButton", &Menu_Manager::noButton);
    c.op("yesButton", &Menu_Manager::yesButton);
    c.op("Cancel_more", &Menu_Manager::Cancel_more);
    c.op("show_more_games", &Menu_Manager::show_more_games);
    c.op("play_click_anim", &Menu_Manager::play_click_anim);
    c.op("storeToMenu_anim_play", &Menu_Manager::storeToMenu_anim_play);
    c.op("level_2_menu", &Menu_Manager::level_2_menu);
    c.op("back_2_menu", &Menu_Manager::back_2_menu);
    c.op("play_quit", &Menu_Manager::play_quit);
    c.op("delay_play", &Menu_Manager::delay_play);
    c.op("store_2_menu", &Menu_Manager::store_2_menu);
    c.op("level_2_menu_activation", &Menu_Manager::level_2_menu_activation);
    c.op("back_2_menu_anim", &Menu_Manager::back_2_menu_anim);
    c.op("play_click_anim_active", &Menu_Manager::play_click_anim_active);
    c.op("quit_reverse_anim", &Menu_Manager::quit_reverse_anim);
    c.op("anim_played_set", &Menu_Manager::anim_played_set);
    c.op("sound", &Menu_Manager::sound);
    c.op("music", &Menu_Manager::music);
    c.op("MenuSound_click", &Menu_Manager::MenuSound_click);
    c.op("MenuMusic_click", &Menu_Manager::MenuMusic_click);
    c.op("MenuGhost_click", &Menu_Manager::MenuGhost_click);
    c.op("share", &Menu_Manager::share);
    c.op("fbShare", &Menu_Manager::fbShare);
    c.op("OnClick_More", &Menu_Manager::OnClick_More);
    c.op("more_Link", &Menu_Manager::more_Link);
    c.op("Onclick_Airplane_icon", &Menu_Manager::Onclick_Airplane_icon);
    c.op("Onclick_Marvolt", &Menu_Manager::Onclick_Marvolt);
    c.op("Onclick_1", &Menu_Manager::Onclick_1);
    c.op("click_sound", &Menu_Manager::click_sound);
    c.op("hide_toast", &Menu_Manager::hide_toast);
    // The level panel's "levelN_Button" and the delayed call "levelN" that loads the scene, one
    // of each for every mission of the catalogue (read before the classes are registered).
    for (int n = 1; n <= Catalogue::get().mission_count(); ++n) {
        const std::string level = "level" + std::to_string(n);
        // n is captured by value, so each operation keeps its own level after the loop has ended.
        // For n = 2 this makes "level2_Button", which chooses the level, and "level2", which loads
        // it. load_level builds the second name again for its delayed call, so the two spellings
        // must stay in step.
        c.op_call(level + "_Button", [n](Menu_Manager& m) { m.select_level(n); });
        c.op_call(level, [n](Menu_Manager& m) { m.load_mission(n); });
    }
    c.op("level_selection_pannel", &Menu_Manager::level_selection_pannel);
    c.op("print_text", &Menu_Manager::print_text);
    c.op("disable_text", &Menu_Manager::disable_text);
    c.op("load_level", &Menu_Manager::load_level);
    c.op("activate_loading", &Menu_Manager::activate_loading);
    c.op("startLevel", &Menu_Manager::startLevel);
}

// ---- creation and scene start ----

void Menu_Manager::created() {
    Prefs& prefs = runtime().prefs();
    profile::create_if_absent(prefs, profile::kAdStatus, profile::kFirstAdStatus);
    profile::create_if_absent(prefs, profile::kLevelUnlocked, profile::kFirstLevelUnlocked);
    // Stands after the default and before level_unlocked is read, so the override wins: with 12
    // missions the entry becomes 12 and is read back as 12. It is written to the profile, so
    // clearing the flag later does not by itself lock the levels again.
    if (unlock_All_levels) prefs.set_int(profile::kLevelUnlocked, Catalogue::get().mission_count());
    // The member's own starting value serves as the default for a profile without this entry; the
    // next line then takes over whatever the profile holds.
    profile::create_if_absent(prefs, profile::kLevelPlayed, level_played);
    level_played = prefs.get_int(profile::kLevelPlayed);
    if (prefs.has_key(profile::kLevelUnlocked)) {
        level_unlocked = prefs.get_int(profile::kLevelUnlocked);
        set_text(level_Number_Text, "1");
        if (level_unlocked >= 2) {
            show(locked_level1, false);
            show(locked_level2, false);
        }
    }
    store_ani = player_of(store_obj);
    quit_ani = player_of(quitDialogue);
    level_ani = player_of(levelsDialogue);
    setting_ani = player_of(settingDialogue);
    menu_ani = player_of(menu);
    obj_text = all_objective_text;
}

void Menu_Manager::started() {
    runtime().time().time_scale = 1;
    isEscape = false;
    level_number = 1;
    isPlay = false;

    const int music_on = sound_switch(true), sound_on = sound_switch(false);
    // Any value other than 0 or 1 leaves both icons as the scene has them.
    if (music_on == 1 || music_on == 0) {
        show(musicOn, music_on == 1);
        show(musicOff, music_on == 0);
    }
    if (sound_on == 1 || sound_on == 0) {
        show(soundOn, sound_on == 1);
        show(soundOff, sound_on == 0);
    }
    show(ghostOn, ghosts_on());
    show(ghostOff, !ghosts_on());

    // A continued campaign skips the menu and lets the store open the level panel. The flag is
    // cleared once used, so the next start of this scene shows the menu again unless the flag is
    // set anew.
    if (Choices::isLevel_Continue) {
        show(menu, false);
        if (Store_Manager* store =
                store_manager_ ? store_manager_->get_component<Store_Manager>() : nullptr)
            store->select_level_dialogue();
        Choices::isLevel_Continue = false;
    } else {
        show(menu, true);
        show(store_obj, false);
        isPlay = true;
        if (Store_Manager::instance) Store_Manager::instance->plane_price_refresh();
    }
    show(More_obj, false);
    show(toast, false);
    // Needs level_number, set to 1 above, and level_unlocked, read in created().
    show_level_looks();
}

// ---- the back key ----

void Menu_Manager::frame() {
    // Runs on each frame while the flag is set, so entries saved in between are wiped again.
    if (deletePrefs) runtime().prefs().delete_all();
    const Input* input = runtime().module<Input>();
    if (!input || !input->key_down("Escape") || !anim_played) return;

    // A true isEscape means that the key has opened the quit dialogue, so the next press closes
    // it. The old value decides, because the member is flipped before the branches are tested. Of
    // the branches, only the one that opens the dialogue leaves it true.
    const bool old = isEscape;
    // The key is ignored from here until anim_played_set runs 2 s later, which keeps one press
    // from interrupting the panel change of another.
    anim_played = false;
    isEscape = !old;
    if (old) {
        play_quit();
    } else if (is_shown(menu) && !is_shown(More_obj)) {
        show(ad_life_dialogue, false);
        reverse_play(menu_ani, kMenuClip);
        invoke(&Menu_Manager::play_click_anim_active, kFinisherDelay);
    } else if (is_shown(menu)) {
        // With More_obj lying over the menu, the key closes just that panel and starts no clip, so
        // the menu stays where it is.
        show(More_obj, false);
        isEscape = false;
    } else if (is_shown(levelsDialogue)) {
        isEscape = false;
        level_2_menu();
        show(ad_life_dialogue, false);
    } else if (is_shown(store_obj)) {
        isEscape = false;
        storeToMenu_anim_play();
        show(ad_life_dialogue, false);
    } else if (is_shown(settingDialogue)) {
        isEscape = false;
        back_2_menu();
    }
    invoke(&Menu_Manager::anim_played_set, kBackKeyGuard);
}

// ---- navigation ----

void Menu_Manager::play() {
    request_interstitial();
    click_sound();
    // play and store_View both end in delay_play, which shows the same hangar; isPlay is what
    // tells the two visits apart. It is set before the store is refreshed, so the refresh already
    // finds the new mode.
    isPlay = true;
    // The menu stays shown for the 1 s of its closing clip. Without this guard a back key press in
    // that time would count as a press on the menu and bring up the quit dialogue over the hangar.
    anim_played = false;
    invoke(&Menu_Manager::anim_played_set, kBackKeyGuard);
    if (Store_Manager::instance) Store_Manager::instance->plane_price_refresh();
    play_click_anim();
}

void Menu_Manager::store_View() {
    request_interstitial();
    click_sound();
    isPlay = false;
    play_click_anim();
    show(bg_Store_Sprite, true);
    show(bg_Menu_Sprite, false);
    if (Store_Manager::instance) Store_Manager::instance->plane_price_refresh();
}

void Menu_Manager::storeToMenu() {
    click_sound();
    // The backgrounds below change at once, while the panels follow a second later, when
    // store_2_menu runs.
    storeToMenu_anim_play();
    show(bg_Store_Sprite, false);
    show(bg_Menu_Sprite, true);
    if (Store_Manager::instance) Store_Manager::instance->enable_plane_OnBack();
    isPlay = false;
}

void Menu_Manager::select_level_dialogue() {
    click_sound();
    // The panels are swapped at once, without a closing clip, so no finisher is left to run later.
    show(store_obj, false);
    show(levelsDialogue, true);
    if (Store_Manager::instance) Store_Manager::instance->active_plane_acessaries();
}

void Menu_Manager::levelToMenu() {
    click_sound();
    isEscape = false;
    // Leads to the hangar, not to the menu: a second later level_2_menu_activation shows store_obj
    // and sets isPlay to true, which replaces the false written below.
    level_2_menu();
    isPlay = false;
}

void Menu_Manager::setting() {
    click_sound();
    show(menu, false);
    show(settingDialogue, true);
}

void Menu_Manager::backToMenu() {
    click_sound();
    isEscape = false;
    back_2_menu();
    isPlay = false;
}

void Menu_Manager::noButton() {
    click_sound();
    // The dialogue is being closed by its button, so the next back key press must count as a first
    // one and open it again, not try to close it.
    isEscape = false;
    play_quit();
}

void Menu_Manager::yesButton() {
    click_sound();
    runtime().quit();
}

void Menu_Manager::Cancel_more() {
    show(More_obj, false);
}

void Menu_Manager::show_more_games() {
    click_sound();
    show(More_obj, true);
}

// ---- closing starters and finishers ----

void Menu_Manager::reverse_play(const Ref<Animation>& player, const char* clip) {
    if (Animation* a = player.get()) {
        if (AnimationState* s = a->find_state(clip)) {
            // Playing backwards has to begin at the clip's end; from time 0 at speed -1 there
            // would be nothing left to play. A 0.5 s clip starts at 0.5 and runs down to 0. If the
            // player or the clip is missing nothing plays, but the caller's finisher still changes
            // the panels.
            s->speed = -1;
            s->time = s->length;
            a->play(clip);
        }
    }
}

// Gives the clip its forward speed back, because the -1 set by reverse_play stays in the animation
// state. Without this the panel's next opening would run backwards. The finishers call it after
// they have hidden the panel, so the change of direction is not seen.
void Menu_Manager::reset_clip(const Ref<Animation>& player, const char* clip) {
    if (Animation* a = player.get())
        if (AnimationState* s = a->find_state(clip)) s->speed = 1;
}

// The closing starters share one pattern: the clip plays backwards now, and a finisher swaps the
// panels after kFinisherDelay. The finisher waits by time, not for the clip, so a clip longer than
// 1 s would be cut off when its panel is hidden.
void Menu_Manager::play_click_anim() {
    reverse_play(menu_ani, kMenuClip);
    invoke(&Menu_Manager::delay_play, kFinisherDelay);
}

void Menu_Manager::storeToMenu_anim_play() {
    reverse_play(store_ani, kStoreClip);
    invoke(&Menu_Manager::store_2_menu, kFinisherDelay);
}

void Menu_Manager::level_2_menu() {
    reverse_play(level_ani, kLevelsClip);
    invoke(&Menu_Manager::level_2_menu_activation, kFinisherDelay);
}

void Menu_Manager::back_2_menu() {
    reverse_play(setting_ani, kSettingClip);
    invoke(&Menu_Manager::back_2_menu_anim, kFinisherDelay);
}

void Menu_Manager::play_quit() {
    reverse_play(quit_ani, kQuitClip);
    invoke(&Menu_Manager::quit_reverse_anim, kFinisherDelay);
}

void Menu_Manager::delay_play() {
    show(menu, false);
    show(store_obj, true);
    reset_clip(menu_ani, kMenuClip);
}

void Menu_Manager::store_2_menu() {
    show(store_obj, false);
    show(menu, true);
    reset_clip(store_ani, kStoreClip);
}

void Menu_Manager::level_2_menu_activation() {
    show(levelsDialogue, false);
    show(store_obj, true);
    reset_clip(level_ani, kLevelsClip);
    // The hangar reached from the level panel leads on to it again, whichever way the panel
    // was left and however the menu was entered: it is in play mode, SELECT MISSION shown for
    // an owned airplane.
    isPlay = true;
    if (Store_Manager::instance) Store_Manager::instance->plane_price_refresh();
}

void Menu_Manager::back_2_menu_anim() {
    show(menu, true);
    show(levelsDialogue, false);
    show(settingDialogue, false);
    reset_clip(setting_ani, kSettingClip);
}

// The finisher for a back key press on the menu. isEscape is still true at this point, which makes
// the next press close the dialogue through play_quit.
void Menu_Manager::play_click_anim_active() {
    show(quitDialogue, true);
    show(menu, false);
    reset_clip(menu_ani, kMenuClip);
}

void Menu_Manager::quit_reverse_anim() {
    show(quitDialogue, false);
    show(menu, true);
    reset_clip(quit_ani, kQuitClip);
}

void Menu_Manager::anim_played_set() {
    anim_played = true;
}

// ---- switches and links ----

void Menu_Manager::sound() {
    // Both icons are set from the old value, so the flip has to come last. With isSound true,
    // soundOff appears, soundOn goes and isSound becomes false. The saved switch is not touched
    // here; that is the work of MenuSound_click.
    show(soundOff, isSound);
    show(soundOn, !isSound);
    isSound = !isSound;
}

void Menu_Manager::music() {
    show(musicOff, isMusic);
    show(musicOn, !isMusic);
    isMusic = !isMusic;
}

int Menu_Manager::sound_switch(bool music) const {
    // Both switches are numbers, with 1 for on and 0 for off; started() tests for exactly these
    // two.
    return music ? MyAudioSettings::background : MyAudioSettings::soundEffects;
}

// The switch is set to the opposite of `status`, then the audio settings' toggle flips it back,
// saves it and returns what it saved: the switch ends equal to `status`, saved and flushed.
void Menu_Manager::set_sound_switch(bool music, bool status) {
    Prefs& prefs = runtime().prefs();
    if (music) {
        // For status true the switch is set to 0 here, and the toggle turns it into 1 and returns
        // that. Writing the wanted value directly would make the toggle save the opposite.
        MyAudioSettings::background = status ? 0 : 1;
        MyAudioSettings::background = MyAudioSettings::ToggleSaveBackgroundSoundSettings(prefs);
    } else {
        MyAudioSettings::soundEffects = status ? 0 : 1;
        MyAudioSettings::soundEffects = MyAudioSettings::ToggleSaveSoundEffectsSettings(prefs);
    }
    // Comes last, when the switch already holds its final value, so that the sound checks can go
    // by it.
    if (PlaySound* ps = PlaySound::instance) {
        if (music) {
            ps->BgMusicCheck();
        } else {
            ps->PlaneSoundCheck();
            ps->flySoundCheck();
        }
    }
}

void Menu_Manager::MenuSound_click(bool status) {
    show(soundOff, !status);
    show(soundOn, status);
    set_sound_switch(false, status);
}

void Menu_Manager::MenuMusic_click(bool status) {
    show(musicOff, !status);
    show(musicOn, status);
    set_sound_switch(true, status);
}

// On until the player turns it off: a profile without the entry flies the ghost.
bool Menu_Manager::ghosts_on() const {
    const Prefs& prefs = runtime().prefs();
    return !prefs.has_key(kGhostsKey) || prefs.get_int(kGhostsKey) != 0;
}

void Menu_Manager::MenuGhost_click(bool status) {
    show(ghostOff, !status);
    show(ghostOn, status);
    Prefs& prefs = runtime().prefs();
    // Both states are written out, but 0 is the one that matters: ghosts_on takes a missing entry
    // as on, so removing the entry would not turn the ghost off.
    prefs.set_int(kGhostsKey, status ? 1 : 0);
    prefs.flush();
}

void Menu_Manager::share() {
    click_sound();
    show_toast("sharing is not available here");
}

void Menu_Manager::fbShare() {
    click_sound();
}

void Menu_Manager::open_store_link(const std::string& url) {
    Links* links = runtime().service<Links>();
    if (!links) {
        log().warning("no way to open links here; not opening '" + url + "'");
        show_toast("no browser found");
        return;
    }
    const bool opened = links->open(url, log());
    // Read after open(), so that this call's request can be the last one; empty() is tested first
    // because back() on an empty container is undefined. A link that was accepted but not opened
    // is reported as a missing browser, and one refused or not recorded as not available.
    const bool accepted = !links->requests().empty() && links->requests().back().accepted;
    show_toast(opened     ? "opened in your browser"
               : accepted ? "no browser found"
                          : "link not available");
}

void Menu_Manager::show_toast(const std::string& text) {
    set_text(toast_Text, text);
    show(toast, true);
    // Drops the hide call of an earlier toast. With toastTime 3, a toast at 0 s and another at 2
    // s, the old call would hide the second after only 1 s; now it stays until 5 s.
    cancel_invoke(&Menu_Manager::hide_toast);
    invoke(&Menu_Manager::hide_toast, toastTime);
}

void Menu_Manager::hide_toast() {
    show(toast, false);
}

namespace {
const StoreLinks* store_links(Runtime& rt) {
    const Settings* s = rt.service<Settings>();
    // The pointer leads into the Settings service, so callers use it at once and do not keep it.
    // Without the service it is null and the link buttons open nothing.
    return s ? &s->store_links : nullptr;
}
}  // namespace

void Menu_Manager::OnClick_More() {
    if (const StoreLinks* l = store_links(runtime())) open_store_link(l->more_games);
}

void Menu_Manager::more_Link() {
    click_sound();
    if (const StoreLinks* l = store_links(runtime())) open_store_link(l->developer);
}

void Menu_Manager::Onclick_Airplane_icon() {
    if (const StoreLinks* l = store_links(runtime())) open_store_link(l->airplane_game);
    log().game("1");
}

void Menu_Manager::Onclick_Marvolt() {
    if (const StoreLinks* l = store_links(runtime())) open_store_link(l->sibling_game);
    log().game("2");
}

void Menu_Manager::Onclick_1() {
    Prefs& prefs = runtime().prefs();
    prefs.set_int(profile::kCash, 500000);
    prefs.flush();
}

void Menu_Manager::click_sound() {
    if (PlaySound::instance) PlaySound::instance->PlayButtonSound();
}

void Menu_Manager::request_interstitial() {
    Ad.request_interstitial(runtime());
}

// ---- the level panel ----

void Menu_Manager::select_level(int n) {
    // Has to come first: the panel, the briefing and the highlight updated below all read
    // level_number.
    level_number = n;
    set_text(level_Number_Text, std::to_string(n));
    level_selection_pannel();
    obj_text = all_objective_text;
    // Ends a briefing that is still being typed before print_text starts the next one. Otherwise
    // both routines would run side by side, the old one still adding letters to its own label.
    stop_all_routines();
    print_text();

    set_start_control(n);
    show_level_looks();
    click_sound();
}

bool Menu_Manager::level_open(int n) const {
    // level_unlocked is the highest level reached: at 4, levels 1 to 4 are open and level 5 is
    // closed unless the catalogue keeps it open. Level 1 is open even at 0, and a number without a
    // catalogue entry is closed.
    const MissionEntry* m = Catalogue::get().mission(n);
    return m && (m->always_open || level_unlocked >= n || n == 1);
}

// The highlight is the chosen mission's alone, on every page; a mission not yet open is
// greyed with its padlock wherever it is.
void Menu_Manager::show_level_looks() {
    // Entries count from 0 and levels from 1, so level 3 lights entry 2.
    for (size_t i = 0; i < levels_highlight.size(); ++i)
        show(levels_highlight[i], int(i) == level_number - 1);
    for (size_t i = 0; i < levels_locked.size(); ++i)
        show(levels_locked[i], !level_open(int(i) + 1));
}

// The start control of level n: open where the catalogue says it always is, or once the
// level is unlocked (clearing its lock overlay, if it has one); greyed otherwise. The first
// level is never greyed: a profile with nothing unlocked keeps the scene's look.
void Menu_Manager::set_start_control(int n) {
    const MissionEntry* m = Catalogue::get().mission(n);
    if (!m) return;
    auto enable_start = [this](bool on) {
        show(start, on);
        show(start_disable, !on);
    };
    if (m->always_open) {
        enable_start(true);
    } else if (level_unlocked >= n) {
        enable_start(true);
        // lock_overlay names one of two overlays, 0 or 1; with another value neither is touched.
        if (m->lock_overlay == 0) show(locked_level1, false);
        if (m->lock_overlay == 1) show(locked_level2, false);
    } else if (n > 1) {
        enable_start(false);
    }
}

void Menu_Manager::level_selection_pannel() {
    const int n = level_number;
    // Keeps the arithmetic below in range. For n = 0, -1 / 3 is cut to 0, so the first group would
    // be treated as chosen and all its levels shown with their disabled look.
    if (n < 1 || n > Catalogue::get().mission_count()) return;
    // Integer division drops the remainder: level 5 gives 4 / 3 * 3 = 3, so entries 3, 4 and 5 are
    // updated. Entry 4 gets the chosen look and the other two the disabled one. Entries of other
    // groups stay as they are.
    const int first = (n - 1) / kLevelsPerGroup * kLevelsPerGroup;  // the group's first entry
    for (int i = first; i < first + kLevelsPerGroup; ++i) {
        // Each list is checked on its own, because the last group may be incomplete: with 10
        // missions, level 10 gives entries 9 to 11, of which only entry 9 need exist.
        if (size_t(i) < levels_buttons.size()) show(levels_buttons[size_t(i)], i == n - 1);
        if (size_t(i) < levels_disable_buttons.size())
            show(levels_disable_buttons[size_t(i)], i != n - 1);
    }
    if (n == 1)
        for (size_t i = 0; i < plane_images.size() && i < kPlaneImages; ++i)
            show(plane_images[i], i == 0);
    // A price is named only for the mission right after level_played: at 2, choosing level 3 shows
    // its price, and choosing another level clears the text. load_level applies the same test.
    set_text(missions_Text, level_played == n - 1
                                ? "Level Price : " + std::to_string(level_price(n))
                                : std::string());
}

void Menu_Manager::print_text() {
    // The routine takes level_number when it starts, so the level must be set before this call.
    start_routine(type_briefing());
}

Routine Menu_Manager::type_briefing() {
    // Clears what an interrupted briefing left behind. The letters are appended one by one, so the
    // new text would otherwise follow the old remains.
    for (const Ref<Text>& t : mission)
        set_text(t, "");
    const size_t at = size_t(level_number - 1);
    // For level_number 0 the index above wraps round to a huge unsigned number; it is rejected
    // here before it is used.
    if (level_number < 1 || at >= mission.size() || at >= obj_text.size()) co_return;
    Ref<Text> target = mission[at];
    if (target) {
        // Both switches are needed: the object may be inactive, and disable_text turns off the
        // Text component of a label while another level is chosen.
        target->object().set_active(true);
        target->set_enabled(true);
    }
    disable_text();
    // The best run kept for the mission stands above its briefing from the start.
    if (target)
        if (auto* bests = runtime().service<BestTimes>())
            if (const MissionEntry* m = Catalogue::get().mission(level_number))
                if (auto b = bests->best(m->scene)) target->text = best_line(*b) + "\n";
    // A copy, because the loop is suspended between letters and select_level assigns obj_text
    // anew.
    const std::string text = obj_text[at];
    for (char ch : text) {
        // Characters that come due while the panel is hidden are dropped.
        if (target && is_shown(levelsDialogue)) target->text += ch;
        // Waiting for a frame as well keeps the typing to one letter a frame at most, even with
        // letterPause 0. At 0.05, a briefing of 100 letters takes at least 5 s.
        co_await next_frame();
        co_await seconds(letterPause);
    }
}

void Menu_Manager::disable_text() {
    // Only the Text components are switched off, not their objects, and the chosen level's label
    // is left alone. type_briefing enables that label itself before calling this.
    for (size_t i = 0; i < mission.size(); ++i)
        if (Text* t = mission[i].get(); t && int(i) != level_number - 1) t->set_enabled(false);
}

// ---- starting a mission ----

void Menu_Manager::load_level() {
    const int n = level_number;
    request_interstitial();
    // The price counts only for the mission right after level_played. With level_played 2, level 3
    // and a price of 5, a saved value of 4 opens the dialogue and ends here, while 5 goes on.
    // Other levels skip the test, and nothing is deducted here.
    if (level_played == n - 1 && runtime().prefs().get_int(profile::kLife) < level_price(n)) {
        show(ad_life_dialogue, true);
        click_sound();
        return;
    }
    // An unknown level has to stop before the loading screen appears, since no scene would follow
    // to replace it.
    if (!Catalogue::get().mission(n)) return;
    activate_loading();
    // The delayed load goes by the level's operation name, made from its place in the catalogue.
    invoke("level" + std::to_string(n), kMissionLoadDelay);
    click_sound();
}

void Menu_Manager::activate_loading() {
    show(loading, true);
}

void Menu_Manager::load_mission(int n) {
    // n is fixed by the operation's name and not read from level_number, so choosing another level
    // during the 6 s wait does not change which mission this call loads.
    if (const MissionEntry* m = Catalogue::get().mission(n)) runtime().request_scene({m->scene});
}

void Menu_Manager::startLevel() {
    // The splash's loading bar; no receiver is required, as with any message.
    if (Object* slider = runtime().find("SliderMgr")) send_message(*slider, "enableSlider", 1);
}

}  // namespace td
