// `touchdown --screenshot` end to end: the program runs a fixture scene on the fixed clock in a
// hidden window and writes the frame. Needs a display (xvfb-run); skipped without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/render/Image.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

bool near(const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::has_display()) GTEST_SKIP() << "no display; run under xvfb-run";
    }
    // A folder per test: ctest runs the tests side by side.
    TempDir dir{"td-shot"};
    const std::string out = (dir.path / "shot.png").string();
    const std::string assets = std::string(TD_TEST_DATA_DIR) + "/render";
};

TEST_F(Screenshot, WritesTheSceneAfterTheAskedTime) {
    // The script hides nothing; it only proves a script runs along (and sets the length).
    const std::string script = dir.write("shot.script.json",
                                         R"({"seed": 3, "events": [{"at": 0.1, "key": "Escape"}],
                                 "until": {"seconds": 0.25}})")
                                   .string();
    const RunResult r = touchdown({"--assets", assets, "--scene", "Box", "--size", "320x240",
                                   "--script", script, "--screenshot", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Bitmap img;
    std::string error;
    ASSERT_TRUE(load_image(out, img, error)) << error;
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 240);
    EXPECT_TRUE(near(img.at(5, 5), 51, 102, 204));     // sky at the top
    EXPECT_TRUE(near(img.at(5, 235), 51, 153, 51));    // ground at the bottom
    EXPECT_TRUE(near(img.at(160, 120), 230, 26, 26));  // the red box ahead
}

TEST_F(Screenshot, ABadSceneFailsWithAMessageAndWritesNothing) {
    std::remove(out.c_str());
    EXPECT_NE(touchdown({"--assets", assets, "--scene", "Nowhere", "--screenshot", out}).exit_code,
              0);
    EXPECT_FALSE(std::ifstream(out).good());
}

}  // namespace
}  // namespace td
