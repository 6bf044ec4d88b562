#pragma once
// The desktop game's own adverts: every request is answered after the configured latency, and
// filled with the configured probability (a seeded Random, so runs repeat); a request left
// unfilled fails with "no fill". Full-screen cards can be closed after close_after_seconds;
// interstitials keep the settings' frequency cap.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/Settings.h"
#include "platform/math/Random.h"

namespace td {

class HouseAdNetwork : public AdNetwork {
public:
    HouseAdNetwork(HouseAdsSettings settings, uint64_t seed);

    AdAnswer answer(AdFormat format, const std::string& unit) override;
    double close_after_seconds(AdFormat) const override { return settings_.close_after_seconds; }
    AdPacing interstitial_pacing() const override {
        return {settings_.first_interstitial_after_seconds, settings_.interstitial_every_seconds};
    }

private:
    HouseAdsSettings settings_;
    Random random_;
    size_t next_headline_ = 0;
};

}  // namespace td
