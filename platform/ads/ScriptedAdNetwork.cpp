/*
 * Plays back one stored answer per unit id and records the requests it was asked.
 */
#include "platform/ads/ScriptedAdNetwork.h"

namespace td {

// Replaces any earlier script for the unit. The answer is not used up: each later load gets it
// again.
void ScriptedAdNetwork::loads_after(const std::string& unit, int frames) {
    AdAnswer a;
    a.outcome = AdAnswer::Outcome::Loads;
    a.after_frames = frames;
    a.headline = "scripted advert";
    scripts_[unit] = a;
}

void ScriptedAdNetwork::fails(const std::string& unit, std::string message, int after_frames) {
    AdAnswer a;
    a.outcome = AdAnswer::Outcome::Fails;
    a.after_frames = after_frames;
    a.message = std::move(message);
    scripts_[unit] = a;
}

void ScriptedAdNetwork::never_loads(const std::string& unit) {
    AdAnswer a;
    a.outcome = AdAnswer::Outcome::Never;
    scripts_[unit] = a;
}

AdAnswer ScriptedAdNetwork::answer(AdFormat format, const std::string& unit) {
    requests_.emplace_back(format, unit);
    // The unit's own script wins over the catch-all; with neither, the defaults of AdAnswer let it
    // load.
    if (auto it = scripts_.find(unit); it != scripts_.end()) return it->second;
    if (auto it = scripts_.find(""); it != scripts_.end()) return it->second;
    AdAnswer a;
    a.headline = "scripted advert";
    return a;
}

}  // namespace td
