// `touchdown --screenshot` end to end: the program runs a fixture scene on the fixed clock in a
// hidden window and writes the frame. Needs a display (xvfb-run); skipped without one.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "platform/render/Image.h"

extern char** environ;

namespace td {
namespace {

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool near(const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display; run under xvfb-run";
    }
    // One file per test: ctest runs the tests side by side.
    const std::string out = ::testing::TempDir() + "/td_shot_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    const std::string assets = std::string(TD_TEST_DATA_DIR) + "/render";
};

TEST_F(Screenshot, WritesTheSceneAfterTheAskedTime) {
    // The script hides nothing; it only proves a script runs along (and sets the length).
    const std::string script = out + ".script.json";
    std::ofstream(script) << R"({"seed": 3, "events": [{"at": 0.1, "key": "Escape"}],
                                 "until": {"seconds": 0.25}})";
    ASSERT_EQ(run({TD_TOUCHDOWN_BIN, "--assets", assets, "--scene", "Box", "--size", "320x240",
                   "--script", script, "--screenshot", out}),
              0);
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
    EXPECT_NE(
        run({TD_TOUCHDOWN_BIN, "--assets", assets, "--scene", "Nowhere", "--screenshot", out}), 0);
    EXPECT_FALSE(std::ifstream(out).good());
}

}  // namespace
}  // namespace td
