#pragma once
// An advertising network for tests: told per unit id (or for every unit) whether requests load
// after some frames, fail with a message, or never answer. Unscripted units load after 1 frame.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdNetwork.h"

namespace td {

class ScriptedAdNetwork : public AdNetwork {
public:
    // "" as the unit scripts every unit without a script of its own.
    void loads_after(const std::string& unit, int frames);
    void fails(const std::string& unit, std::string message, int after_frames = 1);
    void never_loads(const std::string& unit);
    void set_close_after_seconds(double s) { close_after_ = s; }
    void set_interstitial_pacing(AdPacing p) { pacing_ = p; }  // none unless set

    AdAnswer answer(AdFormat format, const std::string& unit) override;
    double close_after_seconds(AdFormat) const override { return close_after_; }
    AdPacing interstitial_pacing() const override { return pacing_; }

    // Every request asked of the network, in order.
    const std::vector<std::pair<AdFormat, std::string>>& requests() const { return requests_; }

private:
    std::map<std::string, AdAnswer> scripts_;
    double close_after_ = 0;
    AdPacing pacing_;
    std::vector<std::pair<AdFormat, std::string>> requests_;
};

}  // namespace td
