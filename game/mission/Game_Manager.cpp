// The mission manager.
//
// Sections (marked "// ---- name ----"):
//   describe              prices, fields, operations and the scene checks
//   creation and mission start
//   intro                 the seagull intro or the controls sliding in
//   per frame             the back key, completion and failure
//   results               the complete and failed dialogs with their rewards
//   pause and result controls
//   fuel gauge and bonus offers
//   advert hooks
//   platform helpers      sounds, time scale, scene loads, the listener, clips
#include "game/mission/Game_Manager.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game/ads/AdsManager.h"
#include "game/audio/PlaySound.h"
#include "game/cameras/SmoothFollowPlane.h"
#include "game/flight/FailureCause.h"
#include "game/flight/HeliController.h"
#include "game/flight/MissionView.h"
#include "game/flight/plane_activator.h"
#include "game/mission/collisionDetect.h"
#include "game/mission/destroy_this.h"
#include "game/state/Catalogue.h"
#include "game/state/Choices.h"
#include "game/state/Profile.h"
#include "game/state/Saturating.h"
#include "game/state/SceneRefs.h"
#include "platform/anim/Animation.h"
#include "platform/anim/SmoothFollow.h"
#include "platform/anim/SmoothLookAt.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/SceneComponents.h"
#include "platform/ui/Widgets.h"

namespace td {

// ---- describe ----

namespace {

// The pass-through sound plays once the airplane is nearer than this to `squareCheckPoint`.
constexpr float kPassThroughRadius = 70;
constexpr float kScorePeriod = 0.2f;  // the pass-through check's period
// The intro's timings, in game time.
constexpr float kSeagullDelay = 2;        // scene start to the seagull
constexpr float kSlowMotionDelay = 2.5f;  // seagull to half-speed time
constexpr float kSlowMotion = 0.5f;
constexpr float kControlsDelay = 0.5f;  // plain start: the controls slide in
constexpr float kRouteSoundDelay = 1;
constexpr float kHintFirst = 1.5f, kHintPeriod = 0.2f;  // the throttle hint's checks
constexpr float kHintThrottle = 0.5f;  // a throttle above half dismisses the hint for good
// A tank runs dry "at rest" at the landing's rest speed; two ticks in a row, so that an
// airplane coming to rest inside the landing zone lands before it can fail.
constexpr float kRestSpeed = 0.1f;
constexpr int kRestTicks = 2;
constexpr float kAdHooksDelay = 0.5f;  // the result's banner and pop-up
constexpr float kWelldoneDelay = 0.96f;
constexpr float kResumeCountdown = 2;  // a declined offer holds this long
constexpr int kFullTank = 11;          // the bonus fuel
constexpr int kOfferStep = 1;          // the offer is made when the tank reaches this step
constexpr int kOfferTank = 2;          // ... and sets it back to this
// The needle steps 15 degrees a tick from -65 and rests at 70 once past 65.
constexpr float kNeedleStep = 15, kNeedleLast = 65, kNeedleRest = 70;

// The catalogue row of reward row `level`: its first mission, with its place from 1.
const MissionEntry* reward_row(int level, int* place) {
    const Catalogue& cat = Catalogue::get();
    for (int n = 1; n <= cat.mission_count(); ++n)
        if (const MissionEntry* m = cat.mission(n); m && m->current_Level == level) {
            if (place) *place = n;
            return m;
        }
    return nullptr;
}

// A behaviour the mission switches on and off; absent ones are skipped.
template <class B>
void enable(const Ref<Object>& o, bool on) {
    if (Object* p = o.get())
        if (B* b = p->get_component<B>()) b->set_enabled(on);
}

}  // namespace

int Game_Manager::level_price(int level) {
    const MissionEntry* row = reward_row(level, nullptr);
    return row ? row->life_price : 0;
}

int Game_Manager::first_entry_played(int level) {
    int place = 0;
    return reward_row(level, &place) ? place - 1 : -1;
}

const MissionEntry* Game_Manager::mission() const {
    return Catalogue::get().mission(runtime().scene_name);
}

void Game_Manager::describe(ClassBuilder<Game_Manager>& c) {
    // Scene values.
    c.field("isDemo_level", &Game_Manager::isDemo_level);
    c.field("isSegull_level", &Game_Manager::isSegull_level);
    c.field("current_Level", &Game_Manager::current_Level);
    c.field("fuel_decrease_rate", &Game_Manager::fuel_decrease_rate).range(0, 3600);  // seconds
    c.field("fuel_index", &Game_Manager::fuel_index).range(-1, 1000);
    // Scene references: the dialogs and the HUD parts the handlers show and hide.
    c.field("segull", &Game_Manager::segull);
    c.field("current_level_text", &Game_Manager::current_level_text).required();
    c.field("Player_Collection", &Game_Manager::Player_Collection).required();
    c.field("gamePlay", &Game_Manager::gamePlay).required();
    c.field("pauseDialogue", &Game_Manager::pauseDialogue).required();
    c.field("completeDialogue", &Game_Manager::completeDialogue).required();
    c.field("failedDialogue", &Game_Manager::failedDialogue).required();
    c.field("joyStick", &Game_Manager::joyStick).required();
    c.field("Camera_Start_anim", &Game_Manager::Camera_Start_anim).required();
    c.field("main_Camera", &Game_Manager::main_Camera).required();
    c.field("loading", &Game_Manager::loading).required();
    c.field("life_Health", &Game_Manager::life_Health).required();
    c.field("stars_on_Complete", &Game_Manager::stars_on_Complete)
        .required()
        .min_size(3, "one per star the complete dialog awards");
    c.field("cashEarned", &Game_Manager::cashEarned).required();
    c.field("lifeCash", &Game_Manager::lifeCash).required();
    c.field("throtle_Slider", &Game_Manager::throtle_Slider).required().needs<Slider>();
    c.field("handle_anim", &Game_Manager::handle_anim).required();
    c.field("hand", &Game_Manager::hand).required();
    c.field("squareCheckPoint", &Game_Manager::squareCheckPoint);  // may be unset
    c.field("Wrong_Landing", &Game_Manager::Wrong_Landing);        // may be unset
    c.field("reason_text", &Game_Manager::reason_text);            // may be unset
    c.field("alert_fuel", &Game_Manager::alert_fuel).required();
    c.field("fuel_Counter_bg", &Game_Manager::fuel_Counter_bg).required();
    c.field("fuel_end_text", &Game_Manager::fuel_end_text).required();
    c.field("fuel_audio", &Game_Manager::fuel_audio).required();
    c.field("Fuel_needle", &Game_Manager::Fuel_needle).required();
    c.field("fuel", &Game_Manager::fuel).required();
    c.field("fuel_check", &Game_Manager::fuel_check).range(-180, 180);  // degrees
    c.field("life_offer", &Game_Manager::life_offer);                   // may be unset
    // The fuel tick repeats at this interval; zero would tick every frame.
    c.check([](const Game_Manager& g) -> std::string {
        if (!(g.fuel_decrease_rate > 0))
            return "fuel_decrease_rate: must be above 0 seconds, is " +
                   std::to_string(g.fuel_decrease_rate);
        return "";
    });
    // A tick compares entry `fuel_index` of `fuel`: the start value minus one, or 10 after a
    // refill. A shorter list would leave the needle standing on those steps.
    c.check([](const Game_Manager& g) -> std::string {
        const int needed = std::max(g.fuel_index - 1, 10) + 1;
        if (int(g.fuel.size()) < needed)
            return "fuel: needs at least " + std::to_string(needed) +
                   " entries (one per fuel step), has " + std::to_string(g.fuel.size());
        for (size_t i = 0; i < g.fuel.size(); ++i)
            for (size_t j = i + 1; j < g.fuel.size(); ++j)
                if (g.fuel[i] && g.fuel[i].get() == g.fuel[j].get())
                    return "fuel: entries " + std::to_string(i) + " and " + std::to_string(j) +
                           " are the same object";
        return "";
    });
    // The chosen airplane is looked up here by its catalogue index.
    c.check([](const Game_Manager& g) -> std::string {
        const int airplanes = Catalogue::get().airplane_count();
        if (int(g.Player_Collection.size()) < airplanes)
            return "Player_Collection: needs an airplane for each of the catalogue's " +
                   std::to_string(airplanes) + ", has " +
                   std::to_string(g.Player_Collection.size());
        return "";
    });
    // The seagull intro shows `segull`; other missions have none.
    c.check([](const Game_Manager& g) -> std::string {
        return g.isSegull_level && !g.segull ? "segull: a seagull mission needs its seagull" : "";
    });

    // Run-time state.
    c.state("isCompleteOnce", &Game_Manager::isCompleteOnce);
    c.state("isFailedOnce", &Game_Manager::isFailedOnce);
    c.state("onFailedCallOnce", &Game_Manager::onFailedCallOnce);
    c.state("currentLevelNumber", &Game_Manager::currentLevelNumber);
    c.state("player", &Game_Manager::player);
    c.state("play_anim", &Game_Manager::play_anim);
    c.state("current_score", &Game_Manager::current_score);
    c.state("th_Slider", &Game_Manager::th_Slider);
    c.state("isSquare_Sound", &Game_Manager::isSquare_Sound);
    c.state("player_number", &Game_Manager::player_number);
    c.state("hel", &Game_Manager::hel);
    c.state("isPlaying", &Game_Manager::isPlaying);
    c.state("outcome", &Game_Manager::outcome);
    c.state("reason", &Game_Manager::reason);
    c.state("add_health_val", &Game_Manager::add_health_val);
    c.state("level_played", &Game_Manager::level_played);
    c.state("alert_fuel_once", &Game_Manager::alert_fuel_once);
    c.state("isConsumeFuel", &Game_Manager::isConsumeFuel);
    c.state("intro_hides_controls", &Game_Manager::intro_hides_controls);
    c.state("paused_time_scale", &Game_Manager::paused_time_scale);
    c.state("fuel_rest_ticks", &Game_Manager::fuel_rest_ticks);
    c.state("fuel_failure", &Game_Manager::fuel_failure);
    c.state("landed_off_zone", &Game_Manager::landed_off_zone);
    c.state("hint_dismissed", &Game_Manager::hint_dismissed);

    c.class_value("isPause", &Game_Manager::isPause, false);
    c.class_value("isComplete", &Game_Manager::isComplete, false);
    c.class_value("isFailed", &Game_Manager::isFailed, false);
    c.class_value("current_Level_unlocked", &Game_Manager::current_Level_unlocked, 1);
    c.class_value("score", &Game_Manager::score, 0);
    c.class_value("index", &Game_Manager::index, 1000000);
    c.class_value("sprite_obj_count", &Game_Manager::sprite_obj_count, 0);
    c.class_value("isLevel_Continue", &Game_Manager::isLevel_Continue, false);
    c.class_value("end_fuel_once", &Game_Manager::end_fuel_once, false);
    c.instance(&Game_Manager::instance);

    // Delayed calls by name.
    c.op("segull_camera", &Game_Manager::segull_camera);
    c.op("time_scale_down", &Game_Manager::time_scale_down);
    c.op("game_Play_active", &Game_Manager::game_Play_active);
    c.op("game_Play_Sound", &Game_Manager::game_Play_Sound);
    c.op("play_throtle_animation", &Game_Manager::play_throtle_animation);
    c.op("countScore", &Game_Manager::countScore);
    c.op("mission_complete_Reward", &Game_Manager::mission_complete_Reward);
    c.op("mission_complete_Welldone", &Game_Manager::mission_complete_Welldone);
    c.op("popUpAd", &Game_Manager::popUpAd);
    c.op("showAdmob_Banner", &Game_Manager::showAdmob_Banner);
    c.op("HideAdmobBanner", &Game_Manager::HideAdmobBanner);
    c.op("active_gameplay", &Game_Manager::active_gameplay);
    // Controls and animation events.
    c.op("onPauseClick", &Game_Manager::onPauseClick);
    c.op("onResumeClick", &Game_Manager::onResumeClick);
    c.op("Continue", &Game_Manager::Continue);
    c.op("onMenuClick", &Game_Manager::onMenuClick);
    c.op("onNextClick", &Game_Manager::onNextClick);
    c.op("onRestartClick", &Game_Manager::onRestartClick);
    c.op("fbShare", &Game_Manager::fbShare);
    c.op("onWatchReplayClick", &Game_Manager::onWatchReplayClick);
    c.op("came_on", &Game_Manager::came_on);
    c.op("alert_dialogue", &Game_Manager::alert_dialogue);
    c.op("close_fuel_bonus", &Game_Manager::close_fuel_bonus);
    c.op("Bonus_fuel", &Game_Manager::Bonus_fuel);
    c.op("bonus_fuel_granted", &Game_Manager::bonus_fuel_granted);
    c.op("Bonus_health", &Game_Manager::Bonus_health);
    c.op("bonus_health_granted", &Game_Manager::bonus_health_granted);
    c.op("changeFuelImage", &Game_Manager::changeFuelImage);
    c.op("button_click_sound", &Game_Manager::button_click_sound);
}

// ---- creation and mission start ----

void Game_Manager::created() {
    instance = this;
    // What the airplane, below this folder, reads of the mission.
    MissionView::current = MissionView{this, isPlaying, alert_fuel};
    player_number = chosen_airplane();
    runtime().time().never_sleep = true;
    Prefs& prefs = runtime().prefs();
    profile::create_if_absent(prefs, profile::kLevelPlayed, level_played);
    level_played = prefs.get_int(profile::kLevelPlayed);
}

void Game_Manager::started() {
    // The scene's references are all set by now: the view gets the offer panel.
    MissionView::current = MissionView{this, false, alert_fuel};
    // Choose the airplane. The store never produces an index outside the catalogue; if one
    // arrives anyway, no airplane is chosen and nothing below follows player or hel.
    player = nullptr;
    hel = nullptr;
    if (Catalogue::get().airplane(player_number) && player_number < int(Player_Collection.size())) {
        player = Player_Collection[size_t(player_number)];
        hel = player ? player->get_component<HeliController>() : nullptr;
        if (hel) hel->set_enabled(true);
    }

    set_time_scale(1);
    isPause = false;
    isFailed = false;
    isComplete = false;
    isLevel_Continue = false;
    isFailedOnce = true;
    onFailedCallOnce = true;
    isCompleteOnce = true;
    outcome.clear();
    reason.clear();
    FailureCause::clear();
    fuel_failure = false;
    landed_off_zone = false;
    hint_dismissed = false;
    fuel_rest_ticks = 0;
    isConsumeFuel = false;
    end_fuel_once = false;
    alert_fuel_once = true;
    mute_fuel_audio(true);

    show(pauseDialogue, false);
    show(completeDialogue, false);
    show(failedDialogue, false);
    show(loading, false);

    sprite_obj_count = 0;
    current_Level_unlocked = 1;

    Prefs& prefs = runtime().prefs();
    if (prefs.has_key(profile::kCash)) score = prefs.get_int(profile::kCash);
    profile::create_if_absent(prefs, profile::kLife, index);
    index = prefs.get_int(profile::kLife);

    show_health();

    th_Slider = throtle_Slider ? throtle_Slider->get_component<Slider>() : nullptr;

    invoke_repeating(&Game_Manager::countScore, kScorePeriod, kScorePeriod);
    invoke_repeating(&Game_Manager::changeFuelImage, fuel_decrease_rate, fuel_decrease_rate);

    set_text(current_level_text, std::to_string(mission_number()));
    play_anim = gamePlay ? gamePlay->get_component<Animation>() : nullptr;

    if (isDemo_level)
        invoke_repeating(&Game_Manager::play_throtle_animation, kHintFirst, kHintPeriod);
}

void Game_Manager::show_health() {
    Prefs& prefs = runtime().prefs();
    const int first = first_entry_played(current_Level);
    if (first < 0) {
        prefs.set_int(profile::kLife, index);
        return;
    }
    if (level_played == first) {
        // The first entry needs the price in life; the price is checked, not taken.
        if (index < level_price(current_Level)) {
            prefs.set_int(profile::kLife, index);
            // Play never starts: the way on is the bonus-life offer.
            show(life_offer, true);
            return;
        }
        level_played = saturating_add(level_played, 1);
        prefs.set_int(profile::kLevelPlayed, level_played);
    }
    set_text(life_Health, "CASH: " + std::to_string(index));
    level_type();
    set_playing(true);
    prefs.set_int(profile::kLife, index);
}

int Game_Manager::mission_number() const {
    // `current_Level` is the mission's reward row, not its number (Level1 has 2; Level8 and
    // Level9 both have 9), so the label reads the mission's place in the catalogue.
    const Catalogue& cat = Catalogue::get();
    if (const MissionEntry* m = mission()) return int(m - cat.missions.data()) + 1;
    return current_Level;
}

void Game_Manager::set_playing(bool on) {
    isPlaying = on;
    if (MissionView::current.mission == this) MissionView::current.isPlaying = on;
}

// ---- intro ----

void Game_Manager::level_type() {
    if (isSegull_level) {
        // The controls stay hidden until the bird strike brings them, pauses included.
        intro_hides_controls = true;
        invoke(&Game_Manager::segull_camera, kSeagullDelay);
        log().game("gameplay");
    } else {
        invoke(&Game_Manager::game_Play_active, kControlsDelay);
        invoke(&Game_Manager::game_Play_Sound, kRouteSoundDelay);
    }
}

void Game_Manager::segull_camera() {
    // Whichever follow behaviour the main camera carries: the runtime's or the airplane's.
    enable<Camera>(main_Camera, false);
    enable<SmoothFollow>(main_Camera, false);
    enable<SmoothFollowPlane>(main_Camera, false);
    show(segull, true);
    invoke(&Game_Manager::time_scale_down, kSlowMotionDelay);
}

void Game_Manager::time_scale_down() {
    set_time_scale(kSlowMotion);
}

void Game_Manager::game_Play_active() {
    show(gamePlay, true);
    play_game_play_clip();
    play_sound(&PlaySound::PlayIncreaseSpeedSound);
    show(joyStick, true);
}

void Game_Manager::game_Play_Sound() {
    play_sound(&PlaySound::PlayFollowRouteSound);
}

// The hint goes for this mission as soon as the throttle moves (the player has understood it);
// it goes for good once the throttle is above half, so a returning player never sees it.
void Game_Manager::play_throtle_animation() {
    Prefs& prefs = runtime().prefs();
    const float throttle = th_Slider ? th_Slider->value : 0;
    if (throttle > 0 || prefs.get_int(profile::kDemo) != 0) hint_dismissed = true;
    if (!hint_dismissed && !clip_playing("game_play") && play_anim) {
        if (AnimationState* st = play_anim->find_state("throttle_slide")) st->speed = 1;
        play_clip("throttle_slide", false);
    }
    if (throttle > kHintThrottle && prefs.get_int(profile::kDemo) == 0)
        prefs.set_int(profile::kDemo, 1);
    if (hint_dismissed) {
        if (play_anim) play_anim->stop("throttle_slide");
        if (handle_anim)
            if (auto* img = handle_anim->get_component<Image>()) img->set_enabled(false);
        show(handle_anim, false);
        show(hand, false);
    }
}

void Game_Manager::countScore() {
    if (!squareCheckPoint || !isSquare_Sound || !player) return;
    if (distance(player->position(), squareCheckPoint->position()) < kPassThroughRadius) {
        isSquare_Sound = false;
        play_sound(&PlaySound::PlayPassThroughSound);
    }
}

// ---- per frame ----

void Game_Manager::frame() {
    if (!input_) input_ = runtime().module<Input>();
    const Input* in = input_;
    if (in && in->key_down("Escape") && !isComplete && !isFailed && !is_shown(fuel_Counter_bg)) {
        isPause = !isPause;
        if (isPause && is_shown(alert_fuel)) {
            // The back key declines the low-fuel offer instead of pausing.
            close_fuel_bonus();
            isPause = false;
        } else if (isPause) {
            play_sound(&PlaySound::flySound_Pause);
            button_click_sound();
            pause_mission();
        } else {
            resume_mission();
        }
    }

    decide_outcome();
}

// The first outcome decides and the second is ignored: a landing that also crashes ends once,
// and the losing flag is taken back so that no run ends both complete and failed. Raised in
// the same frame, the crash wins.
void Game_Manager::decide_outcome() {
    if (isPause) return;
    if (isFailed && isFailedOnce && isCompleteOnce) {
        isFailedOnce = false;
        mission_Failed();
    } else if (isComplete && isCompleteOnce && isFailedOnce) {
        isCompleteOnce = false;
        // A mission that asks for marker entries counts the landing only after enough of them.
        const MissionEntry* m = mission();
        if (m && m->entries_to_land > 0 && destroy_this::CheckPoint_counter < m->entries_to_land) {
            landed_off_zone = true;
            mission_Failed();
        } else
            mission_complete();
    }
    if (!isCompleteOnce) isFailed = false;
    if (!isFailedOnce) isComplete = false;
}

void Game_Manager::pause_mission() {
    // A second pause over a standing dialog finds time stopped already.
    if (runtime().time().time_scale > 0) paused_time_scale = runtime().time().time_scale;
    set_time_scale(0);
    set_listener_volume(0);
    show(pauseDialogue, true);
    show(gamePlay, false);
    show(completeDialogue, false);
    show(failedDialogue, false);
    show(joyStick, false);
    popUpAd();
    showAdmob_Banner();
}

void Game_Manager::resume_mission() {
    // The intro's slow motion and hidden controls outlast a pause.
    set_time_scale(paused_time_scale);
    play_sound(&PlaySound::PlaneSoundCheck);
    play_sound(&PlaySound::flySoundCheck);
    show(pauseDialogue, false);
    if (!intro_hides_controls) show(joyStick, true);
    set_listener_volume(1);
    if (!intro_hides_controls) {
        play_game_play_clip();
        show(gamePlay, true);
    }
    show(completeDialogue, false);
    show(failedDialogue, false);
    HideAdmobBanner();
}

// ---- results ----

void Game_Manager::mission_complete() {
    log().game("LEVEL COMPLETED!");
    outcome = "complete";
    reason.clear();
    end_offers();
    request_interstitial();
    if (AdsManager* ads = AdsManager::instance.get()) ads->showRewarededAD();
    play_sound(&PlaySound::flySound_Pause);
    play_sound(&PlaySound::PlayCompleteSound);

    Prefs& prefs = runtime().prefs();
    add_health_val = prefs.get_int(profile::kLife);

    struct Reward {
        int cash;
        int stars;
        float star_times[3];
        int life;
    };
    // By markers collected: 0, 1, 2, 3, 4..7; 8 or more earns nothing.
    static constexpr Reward kRewards[] = {
        {5000, 1, {0.1f}, 0},
        {7000, 1, {0.1f}, 0},
        {9000, 2, {0.1f, 0.4f}, 0},
        {13000, 2, {0.1f, 0.4f}, 10000},
        {15000, 3, {0.1f, 0.5f, 0.7f}, 20000},
    };
    const int markers = sprite_obj_count;
    if (markers >= 0 && markers < 8) {
        const Reward& r = kRewards[markers < 4 ? markers : 4];
        current_score = saturating_add(current_score, r.cash);
        for (int i = 0; i < r.stars; ++i) {
            if (size_t(i) < stars_on_Complete.size()) show(stars_on_Complete[size_t(i)], true);
            invoke(&Game_Manager::mission_complete_Reward, r.star_times[i]);
        }
        add_health_val = saturating_add(add_health_val, r.life);
        set_text(lifeCash, std::to_string(r.life));
    }

    if (prefs.get_int(profile::kLevelUnlocked) < current_Level)
        prefs.set_int(profile::kLevelUnlocked, current_Level);
    current_Level_unlocked = current_Level;

    score = saturating_add(score, current_score);
    prefs.set_int(profile::kLife, add_health_val);
    prefs.set_int(profile::kCash, score);

    show(gamePlay, false);
    show(completeDialogue, true);
    show(joyStick, false);
    invoke(&Game_Manager::mission_complete_Welldone, kWelldoneDelay);
    set_text(cashEarned, std::to_string(current_score));
    set_time_scale(1);
    invoke(&Game_Manager::popUpAd, kAdHooksDelay);
    invoke(&Game_Manager::showAdmob_Banner, kAdHooksDelay);
}

void Game_Manager::mission_complete_Reward() {
    play_sound(&PlaySound::PlayStarSound);
}

void Game_Manager::mission_complete_Welldone() {
    play_sound(&PlaySound::PlayWelldoneSound);
}

// What ended the flight, as the player would put it: a crash with the tank empty came from the
// fuel end's push, not from the pilot.
std::string Game_Manager::failure_reason() const {
    if (landed_off_zone) return FailureCause::kOffZone;
    if (fuel_failure) return FailureCause::kFuel;
    const std::string& first = FailureCause::first;
    if ((first == FailureCause::kTerrain || first == FailureCause::kSea) && fuel_index < 0)
        return FailureCause::kFuel;
    return first;
}

std::string Game_Manager::reason_sentence(const std::string& why) {
    static const std::pair<const char*, const char*> kSentences[] = {
        {FailureCause::kTerrain, "You crashed into the terrain."},
        {FailureCause::kSea, "You crashed into the sea."},
        {FailureCause::kArea, "You left the mission area."},
        {FailureCause::kFuel, "You ran out of fuel."},
        {FailureCause::kTime, "You ran out of time."},
        {FailureCause::kOffZone, "You landed outside the landing zone."},
    };
    for (auto& [name, sentence] : kSentences)
        if (why == name) return sentence;
    return "";
}

void Game_Manager::mission_Failed() {
    outcome = "failed";
    reason = failure_reason();
    set_text(reason_text, reason_sentence(reason));
    end_offers();
    const bool fuel_left = fuel_index >= 0;
    const bool time_over = plane_activator::is_missionTimeOver;
    if (fuel_failure) {
        show(fuel_end_text, true);
        log().game("LevelFailed with the tank empty at rest");
    } else if ((collisionDetect::isWaterDetected && fuel_left) ||
               (collisionDetect::environment_collision && fuel_left) ||
               destroy_this::CheckPoint_counter <= 5) {
        if (Wrong_Landing) {
            show(Wrong_Landing, true);
            request_interstitial();
            log().game("LevelFailed with wrong landing");
        }
    } else if (!fuel_left && !time_over) {
        show(fuel_end_text, true);
    }

    play_sound(&PlaySound::flySound_Pause);
    play_sound(&PlaySound::PlayFailedSound);
    show(gamePlay, false);
    show(joyStick, false);
    show(failedDialogue, true);

    if (onFailedCallOnce) {
        onFailedCallOnce = false;
        invoke(&Game_Manager::popUpAd, kAdHooksDelay);
        invoke(&Game_Manager::showAdmob_Banner, kAdHooksDelay);
    }
}

// The result dialog stands alone: the low-fuel offer, its countdown and the alarm go with it.
void Game_Manager::end_offers() {
    cancel_invoke(&Game_Manager::active_gameplay);
    show(alert_fuel, false);
    show(fuel_Counter_bg, false);
    mute_fuel_audio(true);
}

// ---- pause and result controls ----

void Game_Manager::onPauseClick() {
    request_interstitial();
    isPause = !isPause;
    // A second press only clears the flag; the dialog stays until resume.
    if (!isPause) return;
    button_click_sound();
    play_sound(&PlaySound::flySound_Pause);
    pause_mission();
}

// The click comes after the listener is back at full volume, or it would not be heard.
void Game_Manager::onResumeClick() {
    set_time_scale(paused_time_scale);
    play_sound(&PlaySound::PlaneSoundCheck);
    play_sound(&PlaySound::flySoundCheck);
    isPause = false;
    set_listener_volume(1);
    button_click_sound();
    show(pauseDialogue, false);
    if (!intro_hides_controls) {
        play_game_play_clip();
        show(gamePlay, true);
    }
    show(completeDialogue, false);
    show(failedDialogue, false);
    if (!intro_hides_controls) show(joyStick, true);
    HideAdmobBanner();
}

void Game_Manager::Continue() {
    request_interstitial();
    set_time_scale(1);
    isPause = false;
    button_click_sound();
    isLevel_Continue = true;
    show(loading, true);
    load_scene({"Menu"});
    HideAdmobBanner();
}

void Game_Manager::onMenuClick() {
    request_interstitial();
    set_time_scale(1);
    button_click_sound();
    isLevel_Continue = true;
    show(loading, true);
    load_scene({"Menu"});
    HideAdmobBanner();
}

void Game_Manager::onNextClick() {
    set_time_scale(1);
    button_click_sound();
    show(loading, true);
    load_scene({"Menu"});
    HideAdmobBanner();
}

void Game_Manager::onRestartClick() {
    request_interstitial();
    set_time_scale(1);
    currentLevelNumber = runtime().scene_index;
    show(loading, true);
    load_scene(SceneRequest{"", currentLevelNumber});
    button_click_sound();
    HideAdmobBanner();
}

// Sharing opens an empty link, which leads nowhere.
void Game_Manager::fbShare() {}

void Game_Manager::onWatchReplayClick() {
    button_click_sound();
    runtime().replay_view_requested = true;
}

void Game_Manager::came_on() {
    enable<SmoothLookAt>(Camera_Start_anim, false);
    enable<SmoothFollow>(Camera_Start_anim, true);
}

void Game_Manager::alert_dialogue() {
    play_sound(&PlaySound::flySound_Pause);
    set_playing(false);
    show(gamePlay, false);
    show(joyStick, false);
    showAdmob_Banner();
    log().game("banner on alert");
}

void Game_Manager::button_click_sound() {
    play_sound(&PlaySound::PlayButtonSound);
}

// ---- fuel gauge and bonus offers ----

void Game_Manager::changeFuelImage() {
    // Fuel is spent from the first tick that finds the throttle open, and from then on even
    // with the throttle closed.
    if (th_Slider && th_Slider->value > 0)
        isConsumeFuel = true;
    else if (!isConsumeFuel)
        return;
    // Skipped, not queued: paused, a result flagged, landed, the offer or the countdown up.
    if (isPause || isFailed || isComplete || !HeliController::islanded_Success ||
        is_shown(alert_fuel) || is_shown(fuel_Counter_bg))
        return;

    fuel_index = saturating_add(fuel_index, -1);
    const size_t entries = fuel.size();
    for (size_t i = 0; i < entries; ++i) {
        if (fuel_index < 0) {
            // Empty: the airplane is pushed down once per entry, on every tick from now on.
            mute_fuel_audio(true);
            if (Object* p = player.get()) send_message(*p, "fuel_end_force");
            continue;
        }
        if (fuel_index == kOfferStep && alert_fuel_once && !end_fuel_once) make_fuel_offer();
        if (is_shown(alert_fuel)) continue;
        // An index outside the list matches no entry.
        if (fuel_index < int(entries) && fuel[i] && fuel[i].get() == fuel[size_t(fuel_index)].get())
            move_fuel_needle();
    }
    if (fuel_index < 0) check_fuel_rest();
}

// An empty tank with the airplane at rest outside the landing zone (a landing would have
// stopped the ticks) can go nowhere: the mission fails for fuel.
void Game_Manager::check_fuel_rest() {
    const HeliController* h = hel.get();
    if (!h) return;
    fuel_rest_ticks = h->current_speed() <= kRestSpeed ? fuel_rest_ticks + 1 : 0;
    if (fuel_rest_ticks < kRestTicks) return;
    fuel_failure = true;
    FailureCause::fail(FailureCause::kFuel);
}

// One step before the end the mission holds once and offers a full tank.
void Game_Manager::make_fuel_offer() {
    mute_fuel_audio(false);
    fuel_index = kOfferTank;
    end_fuel_once = true;
    alert_fuel_once = false;
    show(alert_fuel, true);
    showAdmob_Banner();
}

void Game_Manager::move_fuel_needle() {
    if (fuel_check < kNeedleLast) {
        fuel_check += kNeedleStep;
        if (Fuel_needle) Fuel_needle->set_local_euler({0, 0, fuel_check});
    } else if (Fuel_needle) {
        Fuel_needle->set_local_euler({0, 0, kNeedleRest});
    }
}

// The tank is granted whether or not a video plays.
void Game_Manager::Bonus_fuel() {
    button_click_sound();
    mute_fuel_audio(true);
    bonus_fuel_granted(kFullTank);
    if (AdsManager* ads = AdsManager::instance.get()) ads->showRewarededAD();
}

void Game_Manager::bonus_fuel_granted(int fuel_val) {
    mute_fuel_audio(true);
    fuel_index = fuel_val;
    end_fuel_once = false;
    show(alert_fuel, false);
    HideAdmobBanner();
}

// Declined: the alarm keeps sounding and play resumes after the countdown.
void Game_Manager::close_fuel_bonus() {
    mute_fuel_audio(false);
    invoke(&Game_Manager::active_gameplay, kResumeCountdown);
    show(alert_fuel, false);
    show(fuel_Counter_bg, true);
    HideAdmobBanner();
}

void Game_Manager::active_gameplay() {
    end_fuel_once = false;
}

void Game_Manager::intro_ended() {
    intro_hides_controls = false;
}

void Game_Manager::Bonus_health() {
    button_click_sound();
}

// The life the mission's first entry requires, then the loading slider back to the menu.
void Game_Manager::bonus_health_granted() {
    index = saturating_add(index, level_price(current_Level));
    runtime().prefs().set_int(profile::kLife, index);
    currentLevelNumber = runtime().scene_index;
    show(loading, true);
    play_sound(&PlaySound::PlaneSoundCheck);
    play_sound(&PlaySound::flySoundCheck);
    // The loading slider belongs to the loading layer; a message needs no receiver.
    if (Object* slider = runtime().find("SliderMgr"))
        send_message(*slider, "enableSlider", Arg{currentLevelNumber});
    HideAdmobBanner();
}

// ---- advert hooks ----

bool Game_Manager::ads_switch_on() {
    return profile::ads_on(runtime().prefs());
}
void Game_Manager::showAdmob_Banner() {
    (void)ads_switch_on();
}
void Game_Manager::HideAdmobBanner() {
    (void)ads_switch_on();
}
void Game_Manager::popUpAd() {
    (void)ads_switch_on();
}

// ---- platform helpers ----

void Game_Manager::play_sound(void (PlaySound::*op)()) {
    PlaySound::play(op);
}

void Game_Manager::set_time_scale(float s) {
    runtime().time().time_scale = s;
}

void Game_Manager::load_scene(SceneRequest r) {
    runtime().request_scene(std::move(r));
}

void Game_Manager::request_interstitial() {
    Ad.request_interstitial(runtime());
}

void Game_Manager::set_listener_volume(float v) {
    if (Audio* audio = runtime().module<Audio>()) audio->set_listener_volume(v);
}

void Game_Manager::mute_fuel_audio(bool mute) {
    if (fuel_audio) fuel_audio->set_mute(mute);
}

void Game_Manager::play_game_play_clip() {
    play_clip("game_play", true);
}

void Game_Manager::play_clip(const char* clip, bool stop_others) {
    Animation* a = play_anim.get();
    if (!a) return;
    if (stop_others)
        a->play(clip);
    else
        a->play_additive(clip);
}

bool Game_Manager::clip_playing(const char* clip) const {
    return play_anim && play_anim->is_playing(clip);
}

}  // namespace td
