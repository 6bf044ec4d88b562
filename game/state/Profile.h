#pragma once
// The saved profile's keys and first-run values. There is no profile object: each behaviour
// reads and writes its entries through runtime().prefs() at the moment it needs them, using
// these names so that a typo cannot create a second, silent entry.
#include <cstdint>
#include <string_view>

namespace td {

class Prefs;

namespace profile {

inline constexpr std::string_view kCash = "p_Cash";
inline constexpr std::string_view kLife = "health_Index";
inline constexpr std::string_view kLevelUnlocked = "level_Unlocked";
inline constexpr std::string_view kLevelPlayed = "level_played";
inline constexpr std::string_view kLastTime = "lastTime";
inline constexpr std::string_view kPlane1 = "plane_1";
inline constexpr std::string_view kPlane2 = "plane_2";
inline constexpr std::string_view kPlane3 = "plane_3";
inline constexpr std::string_view kPlane4 = "plane_4";
inline constexpr std::string_view kPlane5 = "plane_5";
inline constexpr std::string_view kPlane6 = "plane_6";
inline constexpr std::string_view kAdStatus = "AdStatus";
inline constexpr std::string_view kBackgroundSound = "BackgroundSound";
inline constexpr std::string_view kSfx = "SFX";
inline constexpr std::string_view kFailed = "Failed";
inline constexpr std::string_view kDemo = "Demo";
inline constexpr std::string_view kEnterShop = "EnterShop";

// Ownership keys by airplane index 1..6; airplane 0 has none (always owned). Empty otherwise.
std::string_view plane_key(int index);

// First-run values.
inline constexpr int32_t kFirstCash = 10000;
inline constexpr int32_t kFirstLife = 30000;           // the store's health_val
inline constexpr int32_t kMissionFirstLife = 1000000;  // a mission scene run before any menu
inline constexpr int32_t kFirstLevelUnlocked = 1;
inline constexpr int32_t kFirstLevelPlayed = 0;
inline constexpr std::string_view kFirstAdStatus = "true";

// First run is not a stored flag: each creator writes its entry only while it is absent.
// Returns true when it wrote.
bool create_if_absent(Prefs& prefs, std::string_view key, int32_t first);
bool create_if_absent(Prefs& prefs, std::string_view key, std::string_view first);

// "AdStatus" is on only for the exact text "true".
bool ads_on(const Prefs& prefs);

}  // namespace profile
}  // namespace td
