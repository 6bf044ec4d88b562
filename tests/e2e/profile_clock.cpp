// The saved reference of the timed bonus is read against the game's clock: a two-digit year
// written at 2099 reads back as 2099 on a clock set there, whatever the system's year.
#include <gtest/gtest.h>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

// Needs the game to make its culture on its own clock (Culture::make(name, clock, &error)).
TEST(ProfileClock, ASavedTwoDigitYearIsReadInTheCenturyOfTheGamesClock) {
    struct Case {
        const char* clock;
        const char* last_time;
        int life;
    } cases[] = {
        {"2099-12-23T10:00:00", "12/23/99, 9:59:00\u202FAM", 30000},  // a minute ago
        {"2099-12-23T10:00:00", "12/23/99, 9:53:00\u202FAM", 40000},  // one period ago
        {"2026-12-23T10:00:00", "12/23/99, 9:59:00\u202FAM", 60000},  // 1999: three at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " " + c.last_time);
        Json s = {{"scene", "Menu"},
                  {"clock", c.clock},
                  {"culture", "en-US"},
                  {"profile", {{"lastTime", c.last_time}, {"health_Index", 30000}}},
                  {"until", {{"seconds", 2}}}};
        RunResult r = run_script(s);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.summary()["profile"]["health_Index"], c.life);
    }
}

}  // namespace
}  // namespace td
