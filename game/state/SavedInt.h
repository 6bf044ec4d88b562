#pragma once
// A saved int for behaviours that check it every frame: read from the profile again only after
// the profile changed (Prefs::changes), so an unchanged entry costs no key search.
#include <cstdint>
#include <string_view>

#include "platform/prefs/Prefs.h"

namespace td {

class SavedInt {
public:
    explicit SavedInt(std::string_view key) : key_(key) {}

    int32_t operator()(const Prefs& prefs) {
        if (&prefs != prefs_ || prefs.changes() != changes_) {
            prefs_ = &prefs;
            changes_ = prefs.changes();
            value_ = prefs.get_int(key_);
        }
        return value_;
    }

private:
    std::string_view key_;  // one of the profile's constant keys
    const Prefs* prefs_ = nullptr;
    uint64_t changes_ = 0;  // never a profile's value
    int32_t value_ = 0;
};

}  // namespace td
