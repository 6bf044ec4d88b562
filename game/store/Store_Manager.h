#pragma once
// The store of the menu scene: keeps cash and life on screen, shows the airplanes of the
// catalogue one at a time with their price or their owned state, sells them for cash, pays the
// timed life bonus and leads on to the level panel. The selected airplane is the session's
// `plane_number`, which the mission scenes read. One per menu scene.
#include <optional>
#include <string>
#include <vector>

#include "game/ads/AdClient.h"
#include "game/state/Choices.h"
#include "platform/clock/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/Widgets.h"

namespace td {

class Store_Manager : public Behaviour {
public:
    // Scene references.
    std::vector<Ref<Object>> players;               // the airplanes' models by catalogue index
    Ref<Object> level;                              // the level panel
    std::vector<Ref<Object>> plane_specifications;  // one details panel per airplane
    Ref<Object> ad_life_dialogue;                   // the life dialog
    Ref<Object> store_dialogue;                     // the store panel
    Ref<Object> select_to_level;       // on to the level panel: an owned airplane, in play mode
    Ref<Text> plane_Price;             // the shown airplane's price
    Ref<Object> owned;                 // the owned marker
    Ref<Object> price_container;       // the price and the buy control, for an airplane not owned
    std::vector<Ref<Text>> cash_Menu;  // cash in three places
    Ref<Object> alert_cash;            // the not-enough-cash alert
    Ref<Text> cash_not_enough;         // its text
    Ref<Text> life_cash_menu;          // life on the menu, store and level panels
    Ref<Text> life_cash_Store;
    Ref<Text> life_cash_Levels;
    Ref<Object> next;  // browse arrows
    Ref<Object> previous;

    // Scene values.
    // The prices by airplane, filled from the catalogue at creation; a scene that gives them
    // must agree with the catalogue, which is what is charged.
    std::vector<int> prices_Val;
    int health_val = 30000;      // life in memory; its first value is the first-run life
    bool buy_All_plane = false;  // creating the store marks the airplanes as owned

    // Class-wide values (kept across scene loads).
    // The chosen airplane (game/state/Choices.h); 0 whenever a store is created.
    static inline int& plane_number = Choices::plane_number;
    static inline Ref<Store_Manager> instance;
    static inline LocalDateTime thisTime;    // the latest bonus check
    static inline LocalDateTime lastTime;    // the bonus's reference, mirrors the saved "lastTime"
    static inline double diffTime = 0;       // seconds, thisTime − lastTime at the latest check
    static inline bool coin_reward = false;  // coins asked for a video, not yet credited

    // Cash that the coins-for-a-video control credits.
    static constexpr int kCoinsForVideo = 5000;
    // How often the timed bonus is looked at while the menu is open, in seconds.
    static constexpr float kBonusCheckInterval = 60;
    // The cash alert waits for the video of the same tap at most this many half seconds (20 s).
    static constexpr int kAlertMaxWaits = 40;

    static void describe(ClassBuilder<Store_Manager>& c);
    void created() override;
    void started() override;
    void frame() override;

    // Called by the menu.
    void plane_price_refresh();
    void active_plane_acessaries();
    void select_level_dialogue();
    void enable_plane_OnBack();

    // Controls ("plane0_click" … select airplane N; one per airplane of the catalogue).
    void select_plane(int p);
    void Next_player();
    void Previous_player();
    void buy_plane();
    void Show_ad_life_dialogue();
    void close_ad_life_dialogue();
    void buy_life_From_View_add();
    void buy_Coins_From_View_add();
    void reward_life();
    void Update_Cash(int pass_coins);

    void plane_prices(int p_price);
    void plane_acessaries(int p_number);
    void plane_selection();
    void deactive_players(int execpt_p_number);
    void Update_Life(int bar_Number);
    void caluculate_Time_for_bonus();
    void disable_Alert();
    void click_sound();
    void hideAdmobBanner();
    void popUpAd();

private:
    // Run-time state.
    int cash = 0;  // refreshed from the saved cash every frame
    // Ownership by airplane index, 1 = owned; entries from 1 mirror "plane_1", "plane_2", ...
    std::vector<int> owned_Plane = std::vector<int>(kOwnedEntries, 0);
    int alert_waits = 0;  // half seconds the cash alert has waited for an advert card
    AdClient Ad;          // asks for the coins' video

    static constexpr int kOwnedEntries = 7;  // entries kept even with fewer airplanes

    int airplanes() const;  // the catalogue's count
    bool buyable(int p) const;
    void show_life(int value);
    void show_cash();
    std::string time_text(const LocalDateTime& t) const;
    std::optional<LocalDateTime> parse_time(const std::string& text) const;
    void load_last_time();
};

}  // namespace td
