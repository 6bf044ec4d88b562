#pragma once
// A manager's own advertising client: one interstitial and one banner of its own, independent
// of the advert manager's preloaded adverts, and the way to the shared rewarded video. A plain
// object owned by the manager that made it.
#include <memory>
#include <string>

#include "platform/ads/Ads.h"

namespace td {

class Runtime;

class AdClient {
public:
    // Drops the previous interstitial and asks for a new one, shown as soon as it loads.
    void request_interstitial(Runtime& rt);
    // A banner at the top edge; only the newest one is kept.
    void request_banner(Runtime& rt);
    // Shows the shared rewarded video when one is loaded (true); otherwise asks for one, so
    // that a later request finds it ready. Rewards never wait for it.
    bool show_rewarded(Runtime& rt);

    const InterstitialAd* interstitial() const { return interstitial_.get(); }
    const BannerView* banner() const { return banner_.get(); }

private:
    std::unique_ptr<InterstitialAd> interstitial_;
    std::unique_ptr<BannerView> banner_;
};

}  // namespace td
