/*
 * Maps airplane indices to ownership keys, creates first-run entries and reads the advert switch,
 * working on the Prefs it is given.
 */
#include "game/state/Profile.h"

#include "platform/prefs/Prefs.h"

namespace td::profile {

std::string_view plane_key(int index) {
    switch (index) {
        case 1:
            return kPlane1;
        case 2:
            return kPlane2;
        case 3:
            return kPlane3;
        case 4:
            return kPlane4;
        case 5:
            return kPlane5;
        case 6:
            return kPlane6;
        default:
            return {};
    }
}

bool create_if_absent(Prefs& prefs, std::string_view key, int32_t first) {
    // Presence decides, not the value: a saved 0 is kept and not replaced by first.
    if (prefs.has_key(key)) return false;
    prefs.set_int(key, first);
    return true;
}

bool create_if_absent(Prefs& prefs, std::string_view key, std::string_view first) {
    if (prefs.has_key(key)) return false;
    prefs.set_string(key, first);
    return true;
}

bool ads_on(const Prefs& prefs) {
    // The comparison is exact, so "True" or "1" reads as off.
    return prefs.get_string(kAdStatus) == "true";
}

}  // namespace td::profile
