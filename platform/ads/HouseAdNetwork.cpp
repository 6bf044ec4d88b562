/*
 * Makes up an answer on the spot for each load request, using a fixed list of headlines.
 */
#include "platform/ads/HouseAdNetwork.h"

namespace td {

namespace {
// What the house cards advertise, in turn.
const char* const kHeadlines[] = {
    "Four airplanes in the hangar: which one lands best?",
    "Nine missions from the harbour to the mountains",
    "Collect every marker for three stars",
    "Rate Touchdown and tell a friend",
};
}  // namespace

HouseAdNetwork::HouseAdNetwork(HouseAdsSettings settings, uint64_t seed)
    : settings_(settings), random_(seed) {}

AdAnswer HouseAdNetwork::answer(AdFormat, const std::string&) {
    AdAnswer a;
    a.after_frames = 1;
    a.after_seconds = settings_.latency_seconds;
    // A fill rate of 1 or more draws no random number.
    bool filled = settings_.fill_rate >= 1 || random_.value() < settings_.fill_rate;
    if (filled) {
        a.outcome = AdAnswer::Outcome::Loads;
        // Unfilled requests do not advance the headline; with four of them, the fifth filled
        // request wraps to the first (4 % 4 = 0).
        a.headline = kHeadlines[next_headline_++ % std::size(kHeadlines)];
    } else {
        a.outcome = AdAnswer::Outcome::Fails;
        a.message = "no fill";
    }
    return a;
}

}  // namespace td
