#pragma once
// The game's settings: advertising ids and the house-ad network, store links, culture and audio
// device. assets/settings.json holds the defaults; the user's file
// ($XDG_CONFIG_HOME/touchdown/settings.json, else ~/.config/touchdown/settings.json) overrides
// them key by key:
//   {"advertising": {"app_id": "...", "banner_unit": "...", "interstitial_unit": "...",
//                    "rewarded_unit": "...",
//                    "house_ads": {"latency_seconds": 1.5, "fill_rate": 0.8,
//                                  "close_after_seconds": 3,
//                                  "first_interstitial_after_seconds": 60,
//                                  "interstitial_every_seconds": 90}},
//    "store_links": {"more_games": "https://...", "developer": "https://...",
//                    "airplane_game": "https://...", "sibling_game": "https://..."},
//    "culture": "", "audio_device": "", "render_scale": "auto"}
// render_scale is "auto" or a number from 0.25 to 1; a bad value is warned about (file and key)
// and the automatic scale is used, so a hand-edited file never keeps the game from starting.
#include <filesystem>
#include <optional>
#include <string>

namespace td {

class Log;

struct HouseAdsSettings {
    double latency_seconds = 1.5;    // from a load request to its answer
    double fill_rate = 0.8;          // share of requests that get an advert, 0..1
    double close_after_seconds = 3;  // a full-screen card can be closed after this long
    // The frequency cap, as real networks keep one: no interstitial in the first minute of a
    // run, and at most one in this long after that.
    double first_interstitial_after_seconds = 60;
    double interstitial_every_seconds = 90;
};

struct AdvertisingSettings {
    std::string app_id;
    std::string banner_unit;
    std::string interstitial_unit;
    std::string rewarded_unit;
    HouseAdsSettings house_ads;
};

// The four store pages the menu opens; each an https link.
struct StoreLinks {
    std::string more_games;     // the maker's first developer page
    std::string developer;      // the maker's second developer page
    std::string airplane_game;  // one of the maker's airplane games
    std::string sibling_game;   // a sibling game of the maker
};

struct Settings {
    AdvertisingSettings advertising;
    StoreLinks store_links;
    std::string culture;       // "" = from the environment
    std::string audio_device;  // "" = the system's default device
    // The 3D world's share of the screen along each side, 0.25..1; none: chosen automatically
    // from the screen's size and the measured frame time.
    std::optional<double> render_scale;
};

// Where the user's settings file is: $XDG_CONFIG_HOME (when absolute) or $HOME/.config, then
// touchdown/settings.json. Empty when neither is known.
std::filesystem::path user_settings_path();
std::filesystem::path user_settings_path(const char* xdg_config_home, const char* home);

// Reads the defaults (every key required), then the user's file if it exists (any subset of the
// keys). Unknown keys are logged as warnings and ignored. Returns nothing, with every problem
// ("file: key: what is wrong", one per line) in *error, when either file is bad.
std::optional<Settings> load_settings(const std::filesystem::path& defaults_path,
                                      const std::filesystem::path& user_path, Log& log,
                                      std::string* error);

}  // namespace td
