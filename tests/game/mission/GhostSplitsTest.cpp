// The HUD's split against the ghost and the briefing's best line, as the player reads them.
#include <gtest/gtest.h>

#include "game/mission/BestTimes.h"
#include "game/mission/GhostSplits.h"
#include "platform/ui/Widgets.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

TEST(GhostSplits, TextsRoundToTheTenthWithTheirSign) {
    struct Case {
        double delta;
        const char* text;
    };
    const Case cases[] = {{-2.4, "\u22122.4 s"},
                          {1.1, "+1.1 s"},
                          {-0.04, "\u00b10.0 s"},
                          {0.05, "+0.1 s"},
                          {-61.25, "\u221261.3 s"}};
    for (const Case& c : cases)
        EXPECT_EQ(GhostSplits::split_text(c.delta), c.text) << c.delta;
}

TEST(GhostSplits, BestLineGivesMinutesSecondsAndStars) {
    struct Case {
        BestTime best;
        const char* line;
    };
    const Case cases[] = {{{171.4, 3}, "Best: 2:51 \u00b7 3 stars"},
                          {{59.6, 1}, "Best: 1:00 \u00b7 1 star"},
                          {{5, 0}, "Best: 0:05 \u00b7 0 stars"}};
    for (const Case& c : cases)
        EXPECT_EQ(best_line(c.best), c.line);
}

// A split shows green when ahead and red when behind, for two seconds of real time, also
// while the game runs in slow motion.
TEST(GhostSplits, ASplitShowsForTwoSecondsOfRealTime) {
    TestWorld w;
    w.registry.add<Text>("Text");
    w.registry.add<GhostSplits>("GhostSplits");
    Object& o = w.make("GhostSplit");
    Text& text = o.add_component<Text>();
    GhostSplits& split = o.add_component<GhostSplits>();
    split.label = &text;
    w.step();

    split.show_split(-2.4);
    EXPECT_EQ(text.text, "\u22122.4 s");
    EXPECT_GT(text.color.g, text.color.r) << "ahead is green";
    w.runtime.time().time_scale = 0.25f;
    w.step_seconds(1.9);
    EXPECT_EQ(text.text, "\u22122.4 s");
    w.step_seconds(0.2);
    EXPECT_EQ(text.text, "");

    split.show_split(1.1);
    EXPECT_EQ(text.text, "+1.1 s");
    EXPECT_GT(text.color.r, text.color.g) << "behind is red";
}

}  // namespace
}  // namespace td::testing
