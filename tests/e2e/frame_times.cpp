// `--frame-times` through the real program: a short window run and a screenshot write a row a
// frame with sane times and counts, and print the median and p99; the options' misuses are
// refused with the reason. The runs need a display (the suite runs under xvfb).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/OffscreenGl.h"
#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// The tests below read columns by position: 2 is the whole frame, 3 to 7 its parts, 8 to 11 the
// counts and 12 the world scale. A column added or moved here means changing those indexes too.
const char* kHeader =
    "frame,scene,frame_ms,input_ms,step_ms,world_ms,ui_ms,present_ms,draw_calls,triangles,"
    "texture_binds,ui_batches,world_scale";

struct Row {
    std::vector<std::string> cells;
    // Both at() and stod throw, so a short row or a cell that is not a number fails the test
    // instead of giving a wrong value.
    double num(int i) const { return std::stod(cells.at(size_t(i))); }
};

// The header line and the rows, split at commas.
std::vector<Row> read_log(const fs::path& path, std::string& header) {
    // If the file cannot be opened, the header stays as the caller passed it and no rows come
    // back, so the caller's checks on both fail.
    std::ifstream in(path);
    std::getline(in, header);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        Row r;
        std::stringstream cells(line);
        // A trailing empty cell is not returned by getline: "a,b," gives two cells. A row missing
        // its last value therefore fails the check for 13 cells.
        for (std::string c; std::getline(cells, c, ',');)
            r.cells.push_back(c);
        rows.push_back(r);
    }
    return rows;
}

class FrameTimesRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test's body, so without a display these tests are
        // reported as skipped and not as failed.
        if (!testing::has_display()) GTEST_SKIP() << "no display; run under xvfb-run";
    }
    // Must stay declared before `log`, which is built from its path: members are initialised in
    // order of declaration.
    TempDir dir{"td-frame-times"};
    const fs::path log = dir.path / "frames.csv";
    const std::string assets = std::string(TD_TEST_DATA_DIR) + "/render";
    std::vector<std::string> box(std::vector<std::string> more) const {
        std::vector<std::string> a = {
            "--assets",      assets,      "--scene",   "Box",
            "--size",        "320x240",   "--profile", (dir.path / "p.json").string(),
            "--frame-times", log.string()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

TEST_F(FrameTimesRun, TheWindowWritesARowAFrameAndTheSummary) {
    const RunResult r = touchdown(box({"--frames", "12", "--unpaced"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("frame time over 12 frames: median "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" ms, p99 "), std::string::npos) << r.err;

    std::string header;
    const std::vector<Row> rows = read_log(log, header);
    EXPECT_EQ(header, kHeader);
    ASSERT_EQ(rows.size(), 12u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        ASSERT_EQ(row.cells.size(), 13u) << "row " << i + 1;
        EXPECT_EQ(row.cells[0], std::to_string(i + 1));
        EXPECT_EQ(row.cells[1], "Box");
        double parts = 0;
        // The five parts must add up to the frame's total: 1, 2, 3, 0.5 and 4 ms need a total of
        // 10.5. The tolerance of 0.01 leaves room for the rounding of the printed values.
        for (int c = 3; c <= 7; ++c) {
            EXPECT_GE(row.num(c), 0) << "row " << i + 1 << " column " << c;
            EXPECT_LT(row.num(c), 10000) << "row " << i + 1 << " column " << c;
            parts += row.num(c);
        }
        EXPECT_NEAR(row.num(2), parts, 0.01) << "row " << i + 1;
        // The box scene draws its box from two cameras.
        EXPECT_GE(row.num(8), 2) << "row " << i + 1;
        // Twelve triangles make one box: six faces of two each.
        EXPECT_GE(row.num(9), 12) << "row " << i + 1;
        EXPECT_GE(row.num(10), 0) << "row " << i + 1;
        EXPECT_GE(row.num(11), 0) << "row " << i + 1;
        // Compared as text, which also fixes the three decimals.
        EXPECT_EQ(row.cells[12], "1.000") << "a small window draws its world at full size";
    }
}

TEST_F(FrameTimesRun, AScreenshotLogsEveryStepAndTheDrawnFrameLast) {
    const fs::path shot = dir.path / "shot.png";
    const RunResult r = touchdown(box({"--seconds", "0.1", "--screenshot", shot.string()}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(shot));
    std::string header;
    const std::vector<Row> rows = read_log(log, header);
    EXPECT_EQ(header, kHeader);
    // Six rows because the clock steps 60 times a second: 0.1 x 60 = 6. Asserted, as back() below
    // needs at least one row.
    ASSERT_EQ(rows.size(), 6u);  // 0.1 s of the fixed clock
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        EXPECT_EQ(rows[i].num(8), 0) << "only the last frame draws; row " << i + 1;
    EXPECT_GT(rows.back().num(5), 0);  // the drawing
    EXPECT_GT(rows.back().num(7), 0);  // the read-back and the PNG
    EXPECT_GE(rows.back().num(8), 2);
}

struct Misuse {
    std::vector<std::string> args;
    // Looked for anywhere in the error output, so a case may give just the beginning of the
    // message.
    std::string message;
};

TEST(FrameTimesOptions, MisusesAreRefusedWithTheReason) {
    const Misuse cases[] = {
        {{"--frame-times"}, "touchdown: --frame-times needs a file to write the CSV to"},
        {{"--headless", "--frames", "1", "--frame-times", "x.csv"},
         "touchdown: --frame-times measures the window and the screenshot; a headless run draws "
         "nothing"},
        {{"--headless", "--frames", "1", "--unpaced"},
         "touchdown: --unpaced works only in the window: headless runs and screenshots are never "
         "paced"},
        {{"--screenshot", "x.png", "--unpaced"}, "touchdown: --unpaced works only in the window"},
    };
    for (const Misuse& m : cases) {
        const RunResult r = touchdown(m.args);
        EXPECT_EQ(r.exit_code, 2) << m.args.front();
        EXPECT_NE(r.err.find(m.message), std::string::npos) << r.err;
    }
    // The refusal must come before the log is opened. The path is relative, so the file would
    // appear in the working directory of the tests.
    EXPECT_FALSE(fs::exists("x.csv"));
}

// The directory "no" is never made, so opening the log fails. The arguments are written out
// because box() already names a log that can be created.
TEST_F(FrameTimesRun, ALogThatCannotBeCreatedStopsTheRunBeforeItStarts) {
    const RunResult r = touchdown({"--assets", assets, "--scene", "Box", "--size", "320x240",
                                   "--frames", "2", "--profile", (dir.path / "p.json").string(),
                                   "--frame-times", (dir.path / "no" / "f.csv").string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("f.csv: cannot write the frame times: No such file or directory"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace td
