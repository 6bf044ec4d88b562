#pragma once
// The store of the menu scene: keeps cash and life on screen, shows the airplane catalogue one
// airplane at a time with its price or its owned state, sells airplanes for cash, pays the
// timed life bonus and leads on to the level panel. The selected airplane's index is the
// class-wide `plane_number` that the mission scenes read. One per menu scene.
#include <string>
#include <vector>

#include "game/ads/AdClient.h"
#include "platform/clock/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/Widgets.h"

namespace td {

class Store_Manager : public Behaviour {
public:
    std::vector<Ref<Object>> players;  // the catalogue's models by plane index
    // Index 0..3 of the selected airplane; 0 whenever a store is created.
    static inline int plane_number = 0;
    Ref<Object> level;
    std::vector<Ref<Object>> plane_specifications;
    Ref<Object> ad_life_dialogue;
    Ref<Object> store_dialogue;
    Ref<Object> select_to_level;
    Ref<Text> plane_Price;
    std::vector<int> prices_Val = {0, 20000, 40000, 80000};
    Ref<Object> owned;
    Ref<Object> price_container;
    std::vector<Ref<Text>> cash_Menu;
    int cash = 0;
    std::vector<int> owned_Plane = std::vector<int>(7, 0);
    Ref<Object> alert_cash;
    Ref<Text> cash_not_enough;
    Ref<Text> life_cash_menu;
    Ref<Text> life_cash_Store;
    Ref<Text> life_cash_Levels;
    int health_val = 30000;
    static inline Ref<Store_Manager> instance;
    Ref<Object> next;
    Ref<Object> previous;
    static inline LocalDateTime thisTime;
    static inline LocalDateTime lastTime;
    static inline double diffTime = 0;  // seconds, thisTime − lastTime at the latest check
    bool buy_All_plane = false;
    static inline bool coin_reward = false;

    // Cash that the coins-for-a-video control credits.
    static constexpr int kCoinsForVideo = 5000;
    // How often the timed bonus is looked at while the menu is open, in seconds.
    static constexpr float kBonusCheckInterval = 60;
    static constexpr int kAlertMaxWaits = 40;  // 20 s

    static void describe(ClassBuilder<Store_Manager>& c);
    void created() override;
    void started() override;
    void frame() override;

    // Called by the menu.
    void plane_price_refresh();
    void active_plane_acessaries();
    void select_level_dialogue();
    void enable_plane_OnBack();

    // Controls.
    void plane0_click();
    void plane1_click();
    void plane2_click();
    void plane3_click();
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
    int alert_waits = 0;  // half seconds the cash alert has waited for an advert card
    void click_sound();
    void hideAdmobBanner();
    void popUpAd();

private:
    void select(int p);
    void show_life(int value);
    void show_cash();
    std::string time_text(const LocalDateTime& t) const;
    std::optional<LocalDateTime> parse_time(const std::string& text) const;
    void load_last_time();

    AdClient Ad;
};

}  // namespace td
