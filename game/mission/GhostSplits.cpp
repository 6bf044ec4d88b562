#include "game/mission/GhostSplits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/mission/BestTimes.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

namespace td {

namespace {
constexpr Color kAhead{0.3f, 1, 0.4f, 1};
constexpr Color kBehind{1, 0.35f, 0.3f, 1};
}  // namespace

std::string best_line(const BestTime& b) {
    const long total = std::lround(std::max(0.0, b.seconds));
    char buf[96];
    std::snprintf(buf, sizeof buf, "Best: %ld:%02ld \u00b7 %d %s", total / 60, total % 60, b.stars,
                  b.stars == 1 ? "star" : "stars");
    return buf;
}

void GhostSplits::describe(ClassBuilder<GhostSplits>& c) {
    c.field("label", &GhostSplits::label).required();
    c.field("shown_for", &GhostSplits::shown_for);
    c.state("left", &GhostSplits::left);
}

std::string GhostSplits::split_text(double delta) {
    const long tenths = std::lround(std::fabs(delta) * 10);
    // U+2212, the minus sign, as a time sheet prints it.
    const char* sign = tenths == 0 ? "\u00b1" : delta < 0 ? "\u2212" : "+";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%ld.%ld s", sign, tenths / 10, tenths % 10);
    return buf;
}

void GhostSplits::show_split(double delta) {
    Text* t = label.get();
    if (!t) return;
    t->text = split_text(delta);
    t->color = delta <= 0 ? kAhead : kBehind;
    left = shown_for;
}

void GhostSplits::frame() {
    if (left <= 0) return;
    // Real time: a split stays as long in the slow motion of a crash or a pause.
    left -= runtime().time().unscaled_delta;
    if (left <= 0)
        if (Text* t = label.get()) t->text.clear();
}

}  // namespace td
