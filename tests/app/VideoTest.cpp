// `touchdown --replay FILE --video OUT.webm` end to end: a short replay of the bot's take-off
// run rendered through ffmpeg, and what happens without ffmpeg or when it fails. Needs a display
// (xvfb-run) for the hidden window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "app/Video.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

class Video : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::has_display()) GTEST_SKIP() << "no display; run under xvfb-run";
        const RunResult r =
            touchdown({"--headless", "--autopilot", "--scene", "Level1", "--seconds", "2.5",
                       "--size", "320x240", "--record", replay});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    // This environment with PATH set to `path`.
    static std::vector<std::string> with_path(const std::string& path) {
        auto env = environment_without({"PATH"});
        env.push_back("PATH=" + path);
        return env;
    }

    TempDir dir{"td-video"};
    const std::string replay = (dir.path / "takeoff.replay").string();
};

// What ffprobe says of the file: "codec,codec,...|duration".
std::string probe(const std::string& ffprobe, const std::string& file) {
    const std::string cmd = "'" + ffprobe +
                            "' -v error -show_entries stream=codec_name:format=duration -of "
                            "csv=p=0 '" +
                            file + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

TEST_F(Video, WritesTheRunWithItsSoundAtItsLength) {
    const std::string ffmpeg = find_on_path("ffmpeg"), ffprobe = find_on_path("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty()) GTEST_SKIP() << "needs ffmpeg and ffprobe";
    // A name with a space reaches ffmpeg as it stands, one argument.
    const std::string out = (dir.path / "my landing.webm").string();
    const RunResult r = touchdown({"--replay", replay, "--video", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("100%"), std::string::npos) << "a progress bar: " << r.err;

    const std::string p = probe(ffprobe, out);
    EXPECT_TRUE(p.find("vp9") != std::string::npos || p.find("vp8") != std::string::npos) << p;
    EXPECT_NE(p.find("opus"), std::string::npos) << p;
    const size_t last_line = p.find_last_of('\n', p.size() - 2);
    const double duration =
        std::atof(p.c_str() + (last_line == std::string::npos ? 0 : last_line + 1));
    EXPECT_NEAR(duration, 2.5, 1.0 / 60.0) << p;
    // Nothing is left beside it.
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        files += e.path().filename().string().starts_with(".") ? 100 : 1;
    EXPECT_EQ(files, 2u) << "the replay and the video";
}

TEST_F(Video, FailsCleanlyWithoutFfmpegOrWhenItFails) {
    const std::string out = (dir.path / "landing.webm").string();
    write_file(out, "an older video");

    // No ffmpeg on the PATH: said, and nothing written.
    TempDir empty("td-no-ffmpeg");
    const auto no_ffmpeg = with_path(empty.path.string());
    RunResult r = touchdown({"--replay", replay, "--video", out}, &no_ffmpeg);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("no ffmpeg on the PATH"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(out), "an older video");

    // An ffmpeg that knows the encoders and then stops at once, without reading its input: the
    // broken pipe is reported, not a crash, and the older video stays as it was.
    TempDir fake("td-fake-ffmpeg");
    const fs::path script = fake.write("ffmpeg", R"(#!/bin/sh
case "$*" in
  *-encoders*) echo " V....D libvpx-vp9           libvpx VP9"; echo " A..... libopus              libopus Opus";;
  *) echo "fake ffmpeg: cannot encode" >&2; exit 1;;
esac
)");
    chmod(script.c_str(), 0755);
    const auto env = with_path(fake.path.string() + ":/usr/bin:/bin");
    r = touchdown({"--replay", replay, "--video", out}, &env);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("ffmpeg could not write"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(out), "an older video");
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        files += e.path() != out && e.path() != replay;
    EXPECT_EQ(files, 0u) << "no partial file is left";
}

}  // namespace
}  // namespace td
