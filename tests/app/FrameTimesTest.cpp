// The frame-time log: its percentiles by nearest rank, and a log that cannot be written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/FrameTimes.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

struct PercentileCase {
    std::vector<double> values;
    double fraction, expected;
};

TEST(FramePercentile, NearestRank) {
    std::vector<double> hundred;
    for (int i = 1; i <= 100; ++i)
        hundred.push_back(i);
    const std::vector<double> one_slow = {5, 5, 5, 5, 5, 5, 5, 5, 5, 80};
    const PercentileCase cases[] = {
        {{}, 0.5, 0},                                  // no frames
        {{7}, 0.99, 7},                                // a single frame is every percentile
        {{3, 1, 2}, 0.5, 2},                           // unsorted input
        {{1, 2, 3, 4}, 0.5, 2},                        // an even count takes the lower middle
        {hundred, 0.99, 99},                           // one frame in a hundred above the p99
        {hundred, 1.0, 100},    {one_slow, 0.99, 80},  // in ten frames the p99 is the slowest
        {one_slow, 0.5, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame_percentile(c.values, c.fraction), c.expected)
            << c.values.size() << " values at " << c.fraction;
}

TEST(FrameTimes, WritesAHeaderAndARowAFrame) {
    TempDir dir{"td-frames"};
    const std::string path = (dir.path / "frames.csv").string();
    FrameTimes log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    FrameTime row;
    row.scene = "Level,1";  // a comma would split the row
    row.step_ms = 1;
    row.world_ms = 2;
    row.stats.draw_calls = 12;
    log.add(row);
    row.world_ms = 10;
    row.world_scale = 0.625f;
    log.add(row);
    ASSERT_TRUE(log.close(error)) << error;
    EXPECT_EQ(log.summary(), "frame time over 2 frames: median 3.00 ms, p99 11.00 ms");

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "frame,scene,frame_ms,input_ms,step_ms,world_ms,ui_ms,present_ms,draw_calls,"
              "triangles,texture_binds,ui_batches,world_scale\n"
              "1,Level_1,3.000,0.000,1.000,2.000,0.000,0.000,12,0,0,0,1.000\n"
              "2,Level_1,11.000,0.000,1.000,10.000,0.000,0.000,12,0,0,0,0.625\n");
}

TEST(FrameTimes, ALogThatCannotBeWrittenSaysWhy) {
    FrameTimes log;
    std::string error;
    EXPECT_FALSE(log.open("/nonexistent-folder/frames.csv", error));
    EXPECT_EQ(error,
              "/nonexistent-folder/frames.csv: cannot write the frame times: No such file "
              "or directory");

    // A full disk shows only when the rows are flushed.
    FrameTimes full;
    ASSERT_TRUE(full.open("/dev/full", error)) << error;
    full.add(FrameTime{});
    EXPECT_FALSE(full.close(error));
    EXPECT_NE(error.find("/dev/full: cannot write the frame times: No space left on device"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace td
