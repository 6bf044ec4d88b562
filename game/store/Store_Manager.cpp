// The store of the menu scene.
//
// Sections (marked "// ---- name ----"):
//   creation, scene start, frames
//   the airplanes
//   buying
//   on to the level panel
//   life
//   the timed bonus
//   cash
//   labels, sound, advert hooks
#include "game/store/Store_Manager.h"

#include <algorithm>
#include <cmath>

#include "game/ads/AdsManager.h"
#include "game/audio/PlaySound.h"
#include "game/state/Catalogue.h"
#include "game/state/Choices.h"
#include "game/state/Profile.h"
#include "game/state/Saturating.h"
#include "game/state/SceneRefs.h"
#include "platform/ads/Ads.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {

constexpr int kLifeForVideo = 10000;
constexpr int kBonusLife = 10000;    // per whole bonus period
constexpr int kMaxBonusPeriods = 3;  // a long absence pays three periods at most
constexpr double kBonusPeriod = 6;   // minutes
constexpr int kLowLife = 10000;      // below this at scene start the store counts 0
constexpr float kAlertWait = 0.5f;   // the cash alert's time on screen, and its wait's step

std::string scene_list_check(const char* name, size_t have, int need, const char* what) {
    if (have >= size_t(need)) return "";
    return std::string(name) + ": needs " + what + " for each of the catalogue's " +
           std::to_string(need) + " airplanes, has " + std::to_string(have);
}

}  // namespace

void Store_Manager::describe(ClassBuilder<Store_Manager>& c) {
    c.field("players", &Store_Manager::players);
    c.field("level", &Store_Manager::level);
    c.field("plane_specifications", &Store_Manager::plane_specifications);
    c.field("ad_life_dialogue", &Store_Manager::ad_life_dialogue);
    c.field("store_dialogue", &Store_Manager::store_dialogue);
    c.field("select_to_level", &Store_Manager::select_to_level);
    c.field("plane_Price", &Store_Manager::plane_Price);
    c.field("prices_Val", &Store_Manager::prices_Val);
    c.field("owned", &Store_Manager::owned);
    c.field("price_container", &Store_Manager::price_container);
    c.field("cash_Menu", &Store_Manager::cash_Menu);
    c.state("cash", &Store_Manager::cash);
    c.state("owned_Plane", &Store_Manager::owned_Plane);
    c.field("alert_cash", &Store_Manager::alert_cash);
    c.field("cash_not_enough", &Store_Manager::cash_not_enough);
    c.field("life_cash_menu", &Store_Manager::life_cash_menu);
    c.field("life_cash_Store", &Store_Manager::life_cash_Store);
    c.field("life_cash_Levels", &Store_Manager::life_cash_Levels);
    c.state("health_val", &Store_Manager::health_val);
    c.field("next", &Store_Manager::next);
    c.field("previous", &Store_Manager::previous);
    c.field("buy_All_plane", &Store_Manager::buy_All_plane);

    // Every airplane of the catalogue needs its model and its panel; prices the scene gives
    // are the catalogue's.
    c.check([](const Store_Manager& s) -> std::string {
        const Catalogue& cat = Catalogue::get();
        const int n = cat.airplane_count();
        for (std::string e : {scene_list_check("players", s.players.size(), n, "a model"),
                              scene_list_check("plane_specifications",
                                               s.plane_specifications.size(), n, "a panel")})
            if (!e.empty()) return e;
        if (s.prices_Val.empty()) return "";
        if (s.prices_Val.size() != size_t(n))
            return "prices_Val: has " + std::to_string(s.prices_Val.size()) +
                   " prices, the catalogue " + std::to_string(n) + " airplanes";
        for (int i = 0; i < n; ++i)
            if (s.prices_Val[size_t(i)] != cat.airplane(i)->price)
                return "prices_Val: entry " + std::to_string(i) + " is " +
                       std::to_string(s.prices_Val[size_t(i)]) + ", the catalogue's price of '" +
                       cat.airplane(i)->name + "' is " + std::to_string(cat.airplane(i)->price);
        return "";
    });

    c.class_value("plane_number", &Choices::plane_number, 0);
    c.class_value("coin_reward", &Store_Manager::coin_reward, false);
    c.unlisted_class_value(&Store_Manager::thisTime, {});
    c.unlisted_class_value(&Store_Manager::lastTime, {});
    c.unlisted_class_value(&Store_Manager::diffTime, 0);
    c.instance(&Store_Manager::instance);

    c.op("plane_price_refresh", &Store_Manager::plane_price_refresh);
    c.op("active_plane_acessaries", &Store_Manager::active_plane_acessaries);
    c.op("select_level_dialogue", &Store_Manager::select_level_dialogue);
    c.op("enable_plane_OnBack", &Store_Manager::enable_plane_OnBack);
    // The airplanes' select controls "planeN_click", one for every airplane of the catalogue.
    for (int p = 0; p < Catalogue::get().airplane_count(); ++p)
        c.op_call("plane" + std::to_string(p) + "_click",
                  [p](Store_Manager& s) { s.select_plane(p); });
    c.op("Next_player", &Store_Manager::Next_player);
    c.op("Previous_player", &Store_Manager::Previous_player);
    c.op("buy_plane", &Store_Manager::buy_plane);
    c.op("Show_ad_life_dialogue", &Store_Manager::Show_ad_life_dialogue);
    c.op("close_ad_life_dialogue", &Store_Manager::close_ad_life_dialogue);
    c.op("buy_life_From_View_add", &Store_Manager::buy_life_From_View_add);
    c.op("buy_Coins_From_View_add", &Store_Manager::buy_Coins_From_View_add);
    c.op("reward_life", &Store_Manager::reward_life);
    c.op("Update_Cash", &Store_Manager::Update_Cash);
    c.op("caluculate_Time_for_bonus", &Store_Manager::caluculate_Time_for_bonus);
    c.op("disable_Alert", &Store_Manager::disable_Alert);
}

// ---- creation, scene start, frames ----

int Store_Manager::airplanes() const {
    return Catalogue::get().airplane_count();
}

void Store_Manager::created() {
    instance = this;
    plane_number = 0;
    const Catalogue& cat = Catalogue::get();
    prices_Val.clear();
    for (const AirplaneEntry& a : cat.airplanes)
        prices_Val.push_back(a.price);
    Prefs& prefs = runtime().prefs();
    // Marks one key past the last airplane, as the store always has ("plane_1".."plane_4"
    // with four airplanes).
    if (buy_All_plane)
        for (int i = 1; i <= airplanes(); ++i)
            if (!profile::plane_key(i).empty()) prefs.set_int(profile::plane_key(i), 1);
    owned_Plane.assign(size_t(std::max(kOwnedEntries, airplanes())), 0);
    for (size_t i = 1; i < owned_Plane.size(); ++i)
        if (std::string_view key = profile::plane_key(int(i)); !key.empty())
            owned_Plane[i] = prefs.get_int(key);
    profile::create_if_absent(prefs, profile::kLife, health_val);
    profile::create_if_absent(prefs, profile::kCash, profile::kFirstCash);
    health_val = prefs.get_int(profile::kLife);
    if (!prefs.has_key(profile::kLastTime)) {
        thisTime = runtime().clock().now();
        prefs.set_string(profile::kLastTime, time_text(thisTime));
        load_last_time();
    }
    cash = prefs.get_int(profile::kCash);
}

void Store_Manager::started() {
    if (runtime().prefs().has_key(profile::kLastTime)) load_last_time();

    if (health_val < kLowLife) {
        health_val = 0;  // in memory only: the saved life stays until the next grant
        show_life(0);
        show(ad_life_dialogue, true);
    } else {
        show_life(health_val);
        show(ad_life_dialogue, false);
    }

    plane_acessaries(plane_number);
    if (plane_number >= 0 && size_t(plane_number) < players.size())
        show(players[size_t(plane_number)], true);
    show(previous, false);
    plane_prices(plane_number);

    show_cash();
    show(alert_cash, false);

    // The timed bonus: once the store is set up, then every minute while the menu is open.
    caluculate_Time_for_bonus();
    invoke_repeating(&Store_Manager::caluculate_Time_for_bonus, kBonusCheckInterval,
                     kBonusCheckInterval);
}

void Store_Manager::frame() {
    cash = runtime().prefs().get_int(profile::kCash);
    show_cash();
    const size_t last = size_t(std::max(airplanes(), 1) - 1);
    if (!players.empty() && is_shown(players[0]))
        show(previous, false);
    else if (last < players.size() && is_shown(players[last]))
        show(next, false);
}

// ---- the airplanes ----

void Store_Manager::plane_price_refresh() {
    plane_prices(plane_number);
}

void Store_Manager::active_plane_acessaries() {
    plane_acessaries(plane_number);
}

void Store_Manager::plane_prices(int p) {
    if (p < 0 || p >= airplanes()) return;
    const bool is_owned = p == 0 || owned_Plane[size_t(p)] != 0;
    if (p == 0 || !is_owned) set_text(plane_Price, std::to_string(prices_Val[size_t(p)]));
    show(owned, is_owned);
    show(select_to_level, is_owned && Choices::isPlay);
    show(price_container, !is_owned);
}

void Store_Manager::plane_acessaries(int p) {
    if (p < 0 || p >= airplanes()) return;
    for (size_t i = 0; i < plane_specifications.size() && int(i) < airplanes(); ++i)
        show(plane_specifications[i], int(i) == p);
}

void Store_Manager::plane_selection() {
    const int p = plane_number;
    if (p < 0 || p >= airplanes() || size_t(p) >= players.size()) return;
    show(players[size_t(p)], true);
    plane_prices(p);
    plane_acessaries(p);
    deactive_players(p);
}

void Store_Manager::deactive_players(int k) {
    // k is the one airplane left alone; it is not shown here, so callers show it themselves.
    for (size_t i = 0; i < players.size(); ++i)
        if (int(i) != k) show(players[i], false);
}

void Store_Manager::select_plane(int p) {
    click_sound();
    plane_number = p;
    plane_selection();
    // The arrows follow the airplane chosen by its number: only the ends hide one, so an
    // arrow hidden at one end comes back when a number picks an airplane further in.
    const int count = std::min(airplanes(), int(players.size()));
    if (p >= 0 && p < count) {
        show(previous, p > 0);
        show(next, p < count - 1);
    }
}

void Store_Manager::Next_player() {
    // The arrows are hidden at the ends; a press that still arrives there does nothing.
    const int count = std::min(airplanes(), int(players.size()));
    if (plane_number < 0 || plane_number + 1 >= count) return;
    show(players[size_t(plane_number)], false);
    show(next, plane_number < count - 2);
    show(previous, true);
    ++plane_number;
    show(players[size_t(plane_number)], true);
    plane_selection();
    click_sound();
}

void Store_Manager::Previous_player() {
    const int count = std::min(airplanes(), int(players.size()));
    if (plane_number < 1 || plane_number >= count) return;
    show(players[size_t(plane_number)], false);
    show(previous, plane_number > 1);
    show(next, true);
    --plane_number;
    show(players[size_t(plane_number)], true);
    plane_selection();
    click_sound();
}

void Store_Manager::enable_plane_OnBack() {
    // Airplane 0 is always owned and stays; so does an index past the catalogue's last
    // airplane plus one (none can be selected).
    if (plane_number < 1 || plane_number > airplanes()) return;
    if (size_t(plane_number) < players.size() && size_t(plane_number) < owned_Plane.size() &&
        owned_Plane[size_t(plane_number)] == 1) {
        show(players[size_t(plane_number)], true);
        deactive_players(plane_number);
    } else {
        deactive_players(0);
        if (!players.empty()) show(players[0], true);
        plane_number = 0;
    }
}

// ---- buying ----

// Every airplane but the first (owned from the start) is sold, each under its own saved key.
bool Store_Manager::buyable(int p) const {
    return p >= 1 && p < airplanes() && !profile::plane_key(p).empty();
}

void Store_Manager::buy_plane() {
    // The purchase neither waits for the video nor depends on it.
    if (AdsManager::instance) AdsManager::instance->showRewarededAD();
    click_sound();
    if (!buyable(plane_number)) return;
    const int price = prices_Val[size_t(plane_number)];
    if (cash < price) {
        show(alert_cash, true);
        set_text(cash_not_enough, "Not Enough Cash !");
        alert_waits = 0;
        invoke(&Store_Manager::disable_Alert, kAlertWait);
        return;
    }
    Prefs& prefs = runtime().prefs();
    cash -= price;
    prefs.set_int(profile::kCash, cash);
    owned_Plane[size_t(plane_number)] = 1;
    prefs.set_int(profile::plane_key(plane_number), 1);
    show(owned, true);
    if (Choices::isPlay) show(select_to_level, true);
    show(price_container, false);
}

void Store_Manager::disable_Alert() {
    // The rewarded video asked for by the same tap covers the screen; the alert waits for it to
    // close, or the player would never see why nothing was bought. Headless nobody closes a
    // card, so the wait is bounded (the window's card closes by itself well within it).
    const Ads* ads = runtime().module<Ads>();
    if (ads && ads->card() && ++alert_waits < kAlertMaxWaits) {
        invoke(&Store_Manager::disable_Alert, kAlertWait);
        return;
    }
    show(alert_cash, false);
    set_text(cash_not_enough, "Not Enough Cash !");
}

// ---- on to the level panel ----

void Store_Manager::select_level_dialogue() {
    click_sound();
    show(store_dialogue, false);
    show(level, true);
    log().game("admob");
    if (instance) instance->active_plane_acessaries();

    Object* main_menu = runtime().find("Main_Menu");
    int next_level = 1;
    if (Choices::isLevel_Continue) {
        // Continue after a completion opens the next mission only where the catalogue says so.
        next_level = Choices::current_Level_unlocked;
        const MissionEntry* m = Catalogue::get().mission(next_level);
        if (!m || !m->continues) return;
    }
    if (main_menu) send_message(*main_menu, "level" + std::to_string(next_level) + "_Button");
}

// ---- life ----

void Store_Manager::Update_Life(int bar_Number) {
    health_val = saturating_add(health_val, bar_Number);
    runtime().prefs().set_int(profile::kLife, health_val);
    if (health_val >= 1) {
        show_life(health_val);
        if (is_shown(ad_life_dialogue)) show(ad_life_dialogue, false);
    } else {
        health_val = 0;  // the saved value keeps the sum
        show_life(0);
        if (!is_shown(ad_life_dialogue)) show(ad_life_dialogue, true);
    }
}

void Store_Manager::Show_ad_life_dialogue() {
    click_sound();
    show(ad_life_dialogue, true);
}

void Store_Manager::close_ad_life_dialogue() {
    click_sound();
    show(ad_life_dialogue, false);
    hideAdmobBanner();
}

void Store_Manager::reward_life() {
    Update_Life(kLifeForVideo);
    // Update_Life hides the dialogue only when it is actually shown; this call hides it in either
    // case.
    close_ad_life_dialogue();
    hideAdmobBanner();
}

void Store_Manager::buy_life_From_View_add() {
    click_sound();
    coin_reward = false;
    popUpAd();
    // The life is granted within the same tap, without waiting for an advert.
    reward_life();
}

// ---- the timed bonus ----

std::string Store_Manager::time_text(const LocalDateTime& t) const {
    // parse_time chooses between Culture and ISO in the same way. The two must stay paired, or
    // saved times would no longer read back.
    const Culture* culture = runtime().service<Culture>();
    return culture ? culture->format(t) : format_iso(t);
}

std::optional<LocalDateTime> Store_Manager::parse_time(const std::string& text) const {
    const Culture* culture = runtime().service<Culture>();
    return culture ? culture->parse(text) : parse_iso(text);
}

void Store_Manager::load_last_time() {
    Prefs& prefs = runtime().prefs();
    const std::string saved = prefs.get_string(profile::kLastTime);
    if (std::optional<LocalDateTime> t = parse_time(saved)) {
        lastTime = *t;
        return;
    }
    // Written under another culture (the phone's language changed) or damaged: the bonus
    // counts from now rather than never again.
    lastTime = runtime().clock().now();
    // Saved again in the present format, so the next load can read it and does not restart the
    // count once more.
    prefs.set_string(profile::kLastTime, time_text(lastTime));
    log().warning("the saved lastTime '" + saved +
                  "' does not read as a date and time here; the timed bonus counts from now");
}

void Store_Manager::caluculate_Time_for_bonus() {
    thisTime = runtime().clock().now();
    diffTime = seconds_between(lastTime, thisTime);
    // Whole minutes, halves to even, then whole periods truncated toward zero.
    const double minutes = std::nearbyint(diffTime / 60.0);
    const long long m = static_cast<long long>(minutes);
    const long long periods = m / static_cast<long long>(kBonusPeriod);
    if (periods == 0) return;
    lastTime = thisTime;
    runtime().prefs().set_string(profile::kLastTime, time_text(thisTime));
    const int k = int(std::clamp<long long>(periods, 1, kMaxBonusPeriods));
    Update_Life(k * kBonusLife);
}

// ---- cash ----

void Store_Manager::Update_Cash(int pass_coins) {
    Prefs& prefs = runtime().prefs();
    cash = saturating_add(prefs.get_int(profile::kCash), pass_coins);
    prefs.set_int(profile::kCash, cash);
    prefs.flush();
    coin_reward = false;
    show_cash();
}

void Store_Manager::buy_Coins_From_View_add() {
    click_sound();
    coin_reward = true;
    Ad.show_rewarded(runtime());
    Update_Cash(kCoinsForVideo);  // the reward never waits for the video
}

// ---- labels, sound, advert hooks ----

void Store_Manager::show_life(int value) {
    const std::string s = std::to_string(value);
    set_text(life_cash_menu, s);
    set_text(life_cash_Store, s);
    set_text(life_cash_Levels, s);
}

void Store_Manager::show_cash() {
    const std::string s = std::to_string(cash);
    for (const Ref<Text>& t : cash_Menu)
        set_text(t, s);
}

void Store_Manager::click_sound() {
    // Without a PlaySound instance the tap is silent and the caller carries on.
    if (PlaySound::instance) PlaySound::instance->PlayButtonSound();
}

void Store_Manager::hideAdmobBanner() {
    log().game("hide banner = = ");
}

void Store_Manager::popUpAd() {
    (void)profile::ads_on(runtime().prefs());
}

}  // namespace td
