#pragma once
// The advertising client. Game behaviours own plain advert objects (BannerView, InterstitialAd,
// RewardedVideoAd) for a unit id; the Ads module (runtime.module<Ads>()) owns the network,
// answers their load requests on later frames and keeps what is on screen: the banner strip at
// the top edge and the full-screen card of an interstitial or rewarded video, which the player
// closes once its close control has appeared. Events are delivered at the start of a frame,
// never from inside load() or show().
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/core/Runtime.h"

namespace td {

class Ads;
namespace detail {
struct AdsCore;
struct AdSlot;
}  // namespace detail

// What one advert object shares with every kind.
class AdBase {
public:
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;
    virtual ~AdBase();

    AdFormat format() const;
    const std::string& unit_id() const;

    // Asks the network for an advert; a pending or loaded one is replaced. Without a client
    // (null Ads) on_failed_to_load is called at once.
    void load(const AdRequest& request);
    bool is_loaded() const;
    // Drops the advert: a pending load is forgotten, a banner leaves the screen.
    void destroy();

    std::function<void()> on_loaded;
    std::function<void(std::string message)> on_failed_to_load;

protected:
    AdBase(Ads* ads, AdFormat format, std::string unit_id);
    void set_unit(std::string unit_id);
    std::shared_ptr<detail::AdSlot> slot_;
    std::weak_ptr<detail::AdsCore> core_;
};

// A banner of the standard size at the top edge; shown as soon as it loads unless hidden.
class BannerView : public AdBase {
public:
    BannerView(Ads* ads, std::string unit_id);
    void show();
    void hide();
    bool visible() const;  // loaded and not hidden
};

class InterstitialAd : public AdBase {
public:
    InterstitialAd(Ads* ads, std::string unit_id);
    // Shows the loaded advert full-screen (each advert shows once); nothing when not loaded.
    void show();
    std::function<void()> on_closed;
};

class RewardedVideoAd : public AdBase {
public:
    RewardedVideoAd(Ads* ads, std::string unit_id = "");
    using AdBase::load;
    // Loads for another unit id (the client's shared rewarded video is loaded this way).
    void load(const AdRequest& request, std::string unit_id);
    void show();
    std::function<void()> on_rewarded;  // the video ran until it could be closed
    std::function<void()> on_closed;
};

// A full-screen advert on screen.
struct AdCard {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    std::string headline;
    double shown_at = 0;     // real time
    double closable_at = 0;  // real time when the close control appears
};

class Ads : public Module {
public:
    explicit Ads(std::unique_ptr<AdNetwork> network);
    ~Ads() override;

    AdNetwork& network();
    // The client's one shared rewarded-video object.
    RewardedVideoAd& shared_rewarded_video() { return *shared_rewarded_; }

    // The full-screen card showing now (null when none); more wait behind it.
    const AdCard* card() const;
    bool close_available() const;
    // Closes the card once its close control shows: a rewarded video rewards, then both kinds
    // report on_closed. False when there is nothing to close yet.
    bool close();

    bool showing_banner() const;
    std::string banner_unit() const;  // the unit of the banner on screen, "" for none

    double now() const;  // real time of the current frame

    void input_phase(Runtime& rt) override;

private:
    friend class AdBase;
    std::shared_ptr<detail::AdsCore> core_;
    std::unique_ptr<RewardedVideoAd> shared_rewarded_;
};

}  // namespace td
