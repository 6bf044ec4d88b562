#pragma once
// The advertising network behind the client: it decides, for each load request, whether and
// when an advert arrives. The client (Ads) does the counting and delivers the events.
#include <string>

namespace td {

enum class AdFormat { Banner, Interstitial, RewardedVideo };
const char* to_string(AdFormat f);

// An empty ad request: the game asks for no targeting.
struct AdRequest {};

// A network's answer to one load request.
struct AdAnswer {
    enum class Outcome { Loads, Fails, Never };
    Outcome outcome = Outcome::Loads;
    int after_frames = 1;      // delivered this many frames after the request (at least 1)
    double after_seconds = 0;  // and no sooner than this much real time after it
    std::string message;       // why it failed (Outcome::Fails)
    std::string headline;      // what a loaded advert says (house ads draw it)
};

// A network's frequency cap on interstitials, in seconds of the run's real time.
struct AdPacing {
    double first_after = 0;  // none before this long into the run
    double every = 0;        // at least this long from one to the next
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual AdAnswer answer(AdFormat format, const std::string& unit) = 0;
    // How long a full-screen advert shows before its close control appears.
    virtual double close_after_seconds(AdFormat) const { return 0; }
    virtual AdPacing interstitial_pacing() const { return {}; }
};

}  // namespace td
