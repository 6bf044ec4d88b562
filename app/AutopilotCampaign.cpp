// The bot in the menus: the main menu, the store (it buys the fastest airplane it can fly and
// afford) and the level panel, mission after mission.
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/AutopilotParts.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace td {

using namespace autopilot;

// ---- the campaign ---------------------------------------------------------------------------

namespace {

const char* kPlay = "/Canvas/MainMenu/Buttons/Play";
const char* kStore = "/Canvas/Store";
const char* kToLevels = "/Canvas/Store/Footer/SelectToLevel";
const char* kBuy = "/Canvas/Store/Footer/PriceContainer/Buy";
const char* kOwned = "/Canvas/Store/Footer/Owned";
const char* kPrice = "/Canvas/Store/Footer/PriceContainer/Price";
const char* kStoreCash = "/Canvas/Store/Header/Cash/Value";
const char* kStoreBack = "/Canvas/Store/Header/Back";
const char* kLevels = "/Canvas/Levels";
const char* kLevelsBack = "/Canvas/Levels/Header/Back";
const char* kLevelsCash = "/Canvas/Levels/Header/Cash/Value";
const char* kCarousel = "/Canvas/Levels/Carousel";
const char* kBriefNumber = "/Canvas/Levels/Briefing/LevelNumber";
const char* kBriefNumberBox = "/Canvas/Levels/Briefing/LevelNumberBox/LevelNumber";
const char* kStart = "/Canvas/Levels/Briefing/Start";
const char* kLocked = "/Canvas/Levels/Briefing/StartDisabled";
const char* kMenuCash = "/Canvas/MainMenu/CashBar/Cash/Value";
const char* kMenuLife = "/Canvas/MainMenu/CashBar/Life/Value";
// Panels that may cover the menu, and the button that closes each.
const std::pair<const char*, const char*> kCovers[] = {
    {"/Canvas/LifeDialog", "/Canvas/LifeDialog/Panel/Close"},
    {"/Canvas/Quit", "/Canvas/Quit/Panel/No"},
    {"/Canvas/MoreGames", "/Canvas/MoreGames/Panel/Close"},
    {"/Canvas/Settings", "/Canvas/Settings/Panel/Back"},
};
// An airplane whose speed bar is this many times the first one's is the fast one, whose wide
// turns the bot does not fly.
constexpr float kTooFast = 2.5f;
// The level panel's carousel holds three levels a page.
constexpr int kLevelsPerPage = 3;
constexpr double kMenuCapSeconds = 180;
// A menu press opens or closes a panel with a short clip: the bot waits this long after it.
constexpr double kMenuSettle = 1.2;

}  // namespace

std::string Autopilot::text_of(const std::string& path) const {
    const Object* o = rt_.find_path(path);
    const Text* t = o && o->shown() ? o->get_component<Text>() : nullptr;
    return t ? t->text : "";
}

int Autopilot::number_of(const std::string& path) const {
    const std::string t = text_of(path);
    return t.empty() ? -1 : std::atoi(t.c_str());
}

void Autopilot::menu() {
    // The splash moves on by itself, and every menu visit is short.
    if (scene_time_ > kMenuCapSeconds) {
        rt_.log().info("autopilot: stuck in " + rt_.scene_name + "; the campaign stops");
        finished_ = true;
        return;
    }
    // Each panel opens with a short clip: let it settle before reading it.
    if (scene_time_ < 1.5 || tap_cooldown_ > 0 || tapper_.down) return;
    if (start_cash_ < 0 && shown(kMenuCash)) {
        start_cash_ = number_of(kMenuCash);
        start_life_ = number_of(kMenuLife);
    }
    for (auto& [panel, close] : kCovers)
        if (shown(panel)) {
            tap(close, kMenuSettle);
            return;
        }
    if (next_level_ > Catalogue::get().mission_count()) {
        finished_ = true;  // every mission flown
        return;
    }
    if (attempt_ >= settings_.attempts) {
        rt_.log().info("autopilot: " + scene_of(next_level_) +
                       " failed too often; the campaign stops");
        finished_ = true;
        return;
    }
    if (shown(kStore)) {
        store();
    } else if (shown(kLevels)) {
        levels();
    } else if (shown(kPlay)) {
        tap(kPlay, kMenuSettle);
    }
    // Nothing to press: the loading screen, or a panel still opening.
}

void Autopilot::store() {
    // Look at each airplane once: its speed bar, its price or that it is owned.
    if (planes_.empty()) planes_.resize(size_t(Catalogue::get().airplane_count()));
    if (surveyed_ < int(planes_.size())) {
        const std::string button = "/Canvas/Store/PlaneButtons/Plane" + std::to_string(surveyed_);
        if (survey_tapped_ != surveyed_) {
            if (tap(button, 0.8)) survey_tapped_ = surveyed_;
            return;
        }
        Plane& p = planes_[size_t(surveyed_)];
        const std::string spec = "/Canvas/Store/Specs/Spec" + std::to_string(surveyed_);
        if (const Object* bar = rt_.find_path(spec + "/Bars/Row0/Track/Value"))
            if (auto r = UiSystem::rect_of(*bar)) p.speed = r->width;
        p.owned = shown(kOwned);
        p.price = p.owned ? 0 : number_of(kPrice);
        ++surveyed_;
        return;
    }
    const int cash = number_of(kStoreCash);
    // The fastest airplane owned, and a faster one to buy if the cash allows.
    const int fly = best_owned();
    int buy = -1;
    for (int i = 0; i < int(planes_.size()); ++i) {
        const Plane& p = planes_[size_t(i)];
        if (p.owned || p.unflyable || p.price < 0 || p.price > cash ||
            p.speed > planes_[0].speed * kTooFast)
            continue;
        if (p.speed > planes_[size_t(fly)].speed &&
            (buy < 0 || p.speed > planes_[size_t(buy)].speed))
            buy = i;
    }
    const std::string shown_plane = "/Canvas/Store/Specs/Spec";
    int showing = -1;
    for (int i = 0; i < int(planes_.size()); ++i)
        if (shown(shown_plane + std::to_string(i))) showing = i;
    const int want = buy >= 0 ? buy : fly;
    if (showing != want) {
        tap("/Canvas/Store/PlaneButtons/Plane" + std::to_string(want), 0.8);
    } else if (buy >= 0) {
        if (tap(kBuy, kMenuSettle)) {
            purchases_.push_back({{"plane", buy},
                                  {"price", planes_[size_t(buy)].price},
                                  {"missions_flown", missions_.size()}});
            planes_[size_t(buy)].owned = true;
            rt_.log().info("autopilot: bought airplane " + std::to_string(buy) + " for " +
                           std::to_string(planes_[size_t(buy)].price));
        }
    } else if (shown(kToLevels)) {
        if (tap(kToLevels, kMenuSettle)) flying_plane_ = want;
    } else {
        // Opened from the main menu rather than by Play: the way on is back and Play.
        tap(kStoreBack, kMenuSettle);
    }
}

void Autopilot::levels() {
    // A faster airplane has become affordable: back to the store by the main menu.
    const int cash = number_of(kLevelsCash);
    for (int i = 0; i < int(planes_.size()) && surveyed_ == int(planes_.size()); ++i) {
        const Plane& p = planes_[size_t(i)];
        if (!p.owned && !p.unflyable && p.price >= 0 && p.price <= cash &&
            p.speed <= planes_[0].speed * kTooFast && p.speed > best_owned_speed()) {
            tap(kLevelsBack, kMenuSettle);
            return;
        }
    }
    // The missions get the airplane last chosen in this menu's store (each menu starts from the
    // trainer): not the one wanted, or one that would not fly, and it is back to the store.
    if (!planes_.empty() && surveyed_ == int(planes_.size()) && flying_plane_ != best_owned()) {
        tap(kLevelsBack, kMenuSettle);
        return;
    }
    if (flying_plane_ >= 0 && planes_[size_t(flying_plane_)].unflyable) {
        rt_.log().info("autopilot: no airplane owned answers the controls; the campaign stops");
        finished_ = true;
        return;
    }
    const int chosen = std::max(number_of(kBriefNumberBox), number_of(kBriefNumber));
    if (chosen == next_level_) {
        if (shown(kLocked) && !shown(kStart)) {
            rt_.log().info("autopilot: " + scene_of(next_level_) + " is locked");
            finished_ = true;
        } else {
            tap(kStart, kMenuSettle);
        }
        return;
    }
    const int page = (next_level_ - 1) / kLevelsPerPage + 1;
    const std::string button = "/Canvas/Levels/Carousel/Content/Page" + std::to_string(page) +
                               "/Level" + std::to_string(next_level_);
    if (tap(button)) return;
    // Off the screen: swipe the carousel a page towards it.
    const Object* b = rt_.find_path(button);
    const Object* c = rt_.find_path(kCarousel);
    const std::optional<Rect> br = b ? UiSystem::rect_of(*b) : std::nullopt;
    const std::optional<Rect> cr = c ? UiSystem::rect_of(*c) : std::nullopt;
    if (!br || !cr) return;
    const float dir = br->center().x > cr->center().x ? -1.0f : 1.0f;
    swipe(kCarousel, {cr->center().x - dir * cr->width * 0.3f, cr->center().y},
          {cr->center().x + dir * cr->width * 0.3f, cr->center().y});
}

int Autopilot::best_owned() const {
    int best = -1;
    for (int i = 0; i < int(planes_.size()); ++i) {
        const Plane& p = planes_[size_t(i)];
        if (!p.owned || p.unflyable || p.speed > planes_[0].speed * kTooFast) continue;
        if (best < 0 || p.speed > planes_[size_t(best)].speed) best = i;
    }
    return std::max(best, 0);
}

float Autopilot::best_owned_speed() const {
    return planes_.empty() ? 0 : planes_[size_t(best_owned())].speed;
}

void Autopilot::swipe(const std::string& path, Vec2 from, Vec2 to) {
    if (!press(swiper_, path, from)) return;
    swipe_to_ = to;
    swipe_steps_ = 12;
    tap_cooldown_ = 1.5;  // and let the carousel settle
}

}  // namespace td
