// The session keeps the last mission run that reached its result, whatever the result, as a
// replay from the mission's start: the result dialog's "Watch replay" plays it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/Flying.h"
#include "tests/support/HeadlessGame.h"

namespace td {
namespace {

TEST(MissionRun, AFailedFlightIsTheSessionsLastRunAndNoBest) {
    testing::HeadlessGame g;
    testing::GameSetup setup;
    setup.script = {{"profile", mission_profile()}, {"events", into_the_hill()}};
    ASSERT_EQ(g.load_file(fs::path(TD_ASSETS_DIR) / "scenes" / "Level1.json", setup), "");
    g.step(50 * 60);
    EXPECT_FALSE(g.session().last_run) << "still flying";
    g.step(10 * 60);  // the hill at about 57.5 s
    ASSERT_TRUE(g.session().last_run);
    const Json& run = *g.session().last_run;
    EXPECT_EQ(run["scene"], "Level1");
    EXPECT_EQ(run["best"]["outcome"], "failed");
    EXPECT_EQ(run["best"]["stars"], 0);
    const double seconds = run["best"]["seconds"].get<double>();
    EXPECT_GT(seconds, 55);
    EXPECT_LT(seconds, 60);
    EXPECT_EQ(run["until"]["seconds"], run["best"]["seconds"]) << "the replay ends at the result";
    EXPECT_EQ(run["profile"], mission_profile()) << "the profile as the mission found it";
    EXPECT_FALSE(run["events"].empty());
    EXPECT_EQ(run["checks"].size(), size_t(std::ceil(seconds))) << "one a second and the last";
    EXPECT_FALSE(g.session().best_runs.best("Level1"));
}

}  // namespace
}  // namespace td
