#pragma once
// The advertising client. Game behaviours own plain advert objects (BannerView, InterstitialAd,
// RewardedVideoAd) for a unit id; the Ads module (runtime.module<Ads>()) owns the network,
// answers their load requests on later frames and keeps what is on screen: the banner strip
// and the full-screen card of an interstitial or rewarded video, which the player closes once
// its close control has appeared. Events are delivered at the start of a frame, never from
// inside load() or show().
//
// Interstitials behave as a real network's integration shows them:
//  - the network's frequency cap holds: none in the first minute of the run, then at most one
//    in each interval; one shown against the cap is dropped, as if it had already been used;
//  - they wait for a break (the program says what one is, e.g. "no mission in flight"): shown
//    during play, the advert stays loaded and reaches the screen at the next break, unless its
//    advert object has gone or been replaced by then.
// Rewarded videos are the player's own choice and show at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// A banner of the standard size; shown as soon as it loads unless hidden.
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

// How a full-screen card left the screen.
enum class AdClosedBy { StillOpen, CloseControl, BackKey, Timeout };
const char* to_string(AdClosedBy c);  // "open", "close_button", "back_key", "timeout"

// A full-screen advert that reached the screen, as the run's summary lists it.
struct AdShown {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    double game_time = 0;  // when it reached the screen
    AdClosedBy closed = AdClosedBy::StillOpen;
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
    bool close(AdClosedBy how = AdClosedBy::CloseControl);

    // Every full-screen advert that has reached the screen in this run, in order.
    const std::vector<AdShown>& shown() const;

    // Adverts off (for screenshots and players who ask): loads go unanswered, so nothing
    // reaches the screen, and the game carries on as with a network that never fills.
    void set_off(bool off);
    bool off() const;

    // Whether the player is at a break, where an interstitial may cover the game; without a
    // test every moment is one.
    void set_break_test(std::function<bool()> at_break);

    bool showing_banner() const;
    std::string banner_unit() const;  // the unit of the banner on screen, "" for none

    double now() const;  // real time of the current frame

    void input_phase(Runtime& rt) override;

private:
    friend class AdBase;
    void release_held();
    std::shared_ptr<detail::AdsCore> core_;
    std::unique_ptr<RewardedVideoAd> shared_rewarded_;
};

}  // namespace td
