// Delayed calls against the clocks: game time that has drifted from real time, and frames
// longer than a repeating call's interval.
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Keeps the game time of every tick.
class Ticker : public Behaviour {
public:
    std::vector<double> ticks;
    static void describe(ClassBuilder<Ticker>& c) { c.op("tick", &Ticker::tick); }
    void tick() { ticks.push_back(time().game_time); }
};

struct TickerWorld {
    testing::TestWorld w;
    Ticker& t;
    TickerWorld()
        : t((w.registry.add<Ticker>("Ticker"), w.make("Clock").add_component<Ticker>())) {}
};

// A pause (scale 0) or the half-speed intro leaves game time behind real time; a call
// scheduled afterwards still waits its delay in game time from the moment it was scheduled.
TEST(DelayedCallClocks, CallsScheduledAfterGameTimeFellBehindWaitTheirGameDelay) {
    struct Case {
        float drift_scale;  // for the first 2 s of real time
        float scale;        // once the call is scheduled
    };
    const Case cases[] = {{0, 1}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("drift at " + std::to_string(c.drift_scale) + ", then " +
                     std::to_string(c.scale));
        TickerWorld tw;
        testing::TestWorld& world = tw.w;
        Ticker& t = tw.t;
        world.runtime.time().time_scale = c.drift_scale;
        world.step_seconds(2);
        const Time& clock = world.runtime.time();
        ASSERT_NEAR(clock.real_time - clock.game_time, 2 * (1 - c.drift_scale), 1e-4);

        world.runtime.time().time_scale = c.scale;
        const double game_at = clock.game_time;
        const double real_at = clock.real_time;
        t.invoke("tick", 0.5f);
        t.invoke_repeating("tick", 0.5f, 0.25f);
        while (t.ticks.size() < 3 && clock.real_time - real_at < 5)
            world.step();
        ASSERT_EQ(t.ticks.size(), 3u);
        EXPECT_NEAR(t.ticks[0] - game_at, 0.5, kFrame * c.scale);
        EXPECT_NEAR(t.ticks[1] - game_at, 0.5, kFrame * c.scale);
        EXPECT_NEAR(t.ticks[2] - game_at, 0.75, kFrame * c.scale) << "repeats on game time";
        EXPECT_NEAR(clock.real_time - real_at, 0.75 / c.scale, kFrame);
    }
}

// A repeating call runs at most once per frame. After a frame longer than its interval it
// runs once, and the next run comes one interval after that frame.
TEST(DelayedCallClocks, RepeatingCallRunsOnceAfterAHitchAndResumesAnIntervalLater) {
    struct Case {
        float hitch;
        size_t ticks_in_hitch;
        double next_after;  // game seconds from the end of the hitch to the next tick
    };
    // The call is due at 0.1, 0.2, ...; the hitch starts at 0.05.
    const Case cases[] = {
        {0.02f, 0, 0.03},  // short of the first due time: the phase is kept
        {0.06f, 1, 0.09},  // just past it: still in phase
        {0.3f, 1, 0.1},    // three intervals: one tick, not three
        {60, 1, 0.1},      // back from the background
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hitch " + std::to_string(c.hitch));
        TickerWorld tw;
        testing::TestWorld& world = tw.w;
        Ticker& t = tw.t;
        t.invoke_repeating("tick", 0.1f, 0.1f);
        world.step(3);
        ASSERT_TRUE(t.ticks.empty());
        world.step(1, c.hitch);
        EXPECT_EQ(t.ticks.size(), c.ticks_in_hitch);
        const double end = world.runtime.time().game_time;
        while (t.ticks.size() == c.ticks_in_hitch)
            world.step();
        EXPECT_NEAR(t.ticks.back() - end, c.next_after, kFrame);
    }
}

}  // namespace
}  // namespace td
