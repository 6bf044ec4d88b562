// The replay viewer, driven as the window drives it: its keys, the mouse and the passing of
// real time, against a replay the program records of the bot's first half minute of Level1.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ReplayViewer.h"
#include "app/StateHash.h"
#include "game/mission/Game_Manager.h"
#include "platform/core/JsonFile.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

constexpr int64_t kRunFrames = 30 * 60;

class Viewer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("td-viewer");
        const std::string file = (dir_->path / "level1.replay").string();
        const RunResult r = touchdown({"--headless", "--autopilot", "--scene", "Level1",
                                       "--seconds", "30", "--record", file});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        replay_ = new Json(Json::parse(slurp(file)));
    }
    static void TearDownTestSuite() {
        delete replay_;
        delete dir_;
    }

    // A viewer on the replay (or on a changed copy of it), started and checked.
    void open(ReplayViewer& v, const Json* replay = nullptr) {
        ASSERT_EQ(v.open(Options{}, replay ? *replay : *replay_, "level1.replay"), "");
        ASSERT_EQ(v.total_frames(), kRunFrames);
    }
    // Real seconds of the window's frames at 60 a second.
    static void play(ReplayViewer& v, double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i)
            v.advance(1.0 / 60.0);
    }

    static TempDir* dir_;
    static Json* replay_;
};
TempDir* Viewer::dir_ = nullptr;
Json* Viewer::replay_ = nullptr;

TEST_F(Viewer, PlaysAtTheChosenSpeedAndPausesWithSpace) {
    struct Case {
        std::vector<std::string> keys;
        double speed;
        int64_t frames_in_a_second;
    };
    const Case cases[] = {
        {{}, 1.0, 60},
        {{"["}, 0.5, 30},
        {{"[", "[", "[", "["}, 0.25, 15},  // no slower than a quarter
        {{"]"}, 2.0, 120},
        {{"]", "]", "]"}, 4.0, 240},  // no faster than four times
        {{"Space"}, 1.0, 0},
        {{"Space", "Space"}, 1.0, 60},
    };
    for (const Case& c : cases) {
        ReplayViewer v;
        open(v);
        for (auto& k : c.keys)
            EXPECT_TRUE(v.key(k));
        const int64_t before = v.frame();
        play(v, 1.0);
        EXPECT_EQ(v.speed(), c.speed) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(v.frame() - before, c.frames_in_a_second) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(Viewer, StepsOneFrameOnlyWhilePausedAndStopsAtTheEnd) {
    ReplayViewer v;
    open(v);
    play(v, 0.5);
    v.key(".");  // playing: nothing to step
    EXPECT_EQ(v.frame(), 30);
    v.key("Space");
    for (int i = 0; i < 3; ++i)
        v.key(".");
    EXPECT_EQ(v.frame(), 33);
    play(v, 1.0);
    EXPECT_EQ(v.frame(), 33);

    v.seek(kRunFrames - 10);
    v.key("Space");
    play(v, 1.0);
    EXPECT_EQ(v.frame(), kRunFrames);
    EXPECT_TRUE(v.paused());
    EXPECT_FALSE(v.closed());  // it waits on the last frame for the player
    v.key(".");
    EXPECT_EQ(v.frame(), kRunFrames);
    v.key("Space");  // from the end, again from the start
    EXPECT_EQ(v.frame(), 0);
    EXPECT_FALSE(v.paused());
    v.key("Escape");
    EXPECT_TRUE(v.closed());
}

TEST_F(Viewer, ArrowsSeekFiveSecondsWithinTheRun) {
    ReplayViewer v;
    open(v);
    v.key("Space");
    struct Case {
        const char* key;
        int64_t frame;
        int restarts;  // a seek back runs the replay again from its start
    };
    const Case cases[] = {{"Right", 300, 0}, {"Right", 600, 0}, {"Left", 300, 1},
                          {"Left", 0, 2},    {"Left", 0, 2},    {"Right", 300, 2}};
    for (const Case& c : cases) {
        v.key(c.key);
        EXPECT_EQ(v.frame(), c.frame) << c.key;
        EXPECT_EQ(v.restarts(), c.restarts) << c.key;
        EXPECT_TRUE(v.paused()) << "a seek keeps the pause";
    }
    v.seek(kRunFrames + 500);
    EXPECT_EQ(v.frame(), kRunFrames);
}

TEST_F(Viewer, ASeekLandsOnTheStateThatPlayingThereGives) {
    ReplayViewer played;
    open(played);
    play(played, 12.0);
    ASSERT_EQ(played.frame(), 720);

    ReplayViewer sought;
    open(sought);
    sought.seek(1500);
    sought.seek(720);  // back: from the start again
    ASSERT_EQ(sought.restarts(), 1);
    EXPECT_EQ(to_hex(hash_state(sought.session().game).total),
              to_hex(hash_state(played.session().game).total));
    EXPECT_EQ(sought.failure(), "");
    EXPECT_EQ(sought.session().checks->passed(), 12u);
}

TEST_F(Viewer, TheChecksStillNameTheFirstDifferenceAfterASeek) {
    Json changed = *replay_;
    Json& check = changed["checks"][7];  // second 8
    ASSERT_EQ(check["frame"], 480);
    check["hash"] = "0000000000000000";
    check["parts"]["/Airplanes/Plane0"] = "0000000000000000";

    ReplayViewer v;
    open(v, &changed);
    v.key("Right");
    EXPECT_EQ(v.failure(), "") << "frame 480 is not reached yet";
    v.key("Right");
    EXPECT_NE(v.failure().find("in second 8 (frame 480) the object /Airplanes/Plane0"),
              std::string::npos)
        << v.failure();
    v.key("Left");
    v.key("Left");  // back to the start: nothing compared yet
    EXPECT_EQ(v.failure(), "");
    v.seek(800);
    EXPECT_NE(v.failure().find("frame 480"), std::string::npos) << v.failure();
}

TEST_F(Viewer, TheViewersKeysAndMouseNeverReachTheRun) {
    ReplayViewer touched;
    open(touched);
    // Keys the game knows (gear, camera, pause, throttle) and the mouse, all taken by the viewer.
    for (const char* k : {"G", "P", "PageUp", "B", "C", "Space", "Space"})
        touched.key(k);
    touched.drag(40, 10);
    touched.wheel(2);
    play(touched, 3.0);

    ReplayViewer alone;
    open(alone);
    play(alone, 3.0);
    ASSERT_EQ(touched.frame(), alone.frame());
    EXPECT_EQ(to_hex(hash_state(touched.session().game).total),
              to_hex(hash_state(alone.session().game).total));
}

TEST_F(Viewer, CCyclesTheRunsCamerasThenTheOrbitAroundTheAirplane) {
    ReplayViewer v;
    open(v);
    play(v, 8.0);  // in the air
    v.key("Space");
    const size_t count = v.camera_count();
    ASSERT_GT(count, 2u) << "the run's camera, its others and the orbit";
    EXPECT_EQ(v.camera_name(), "the run's");
    EXPECT_FALSE(v.view());
    std::vector<std::string> seen;
    for (size_t i = 1; i + 1 < count; ++i) {
        v.key("C");
        EXPECT_EQ(v.camera_index(), i);
        EXPECT_TRUE(v.view());
        seen.push_back(v.camera_name());
    }
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size())
        << "each camera once";
    v.key("C");
    ASSERT_EQ(v.camera_name(), "orbit");

    // The orbit looks at the airplane from its distance; the wheel brings it closer, a drag
    // turns it round.
    const Object* plane = Game_Manager::instance->chosen_player();
    ASSERT_TRUE(plane);
    auto distance = [&] { return (plane->position() - v.view()->position).length(); };
    auto facing = [&] {
        const CameraView view = *v.view();
        return dot(
            view.rotation * Vec3::forward(),
            (plane->position() - view.position) / (plane->position() - view.position).length());
    };
    const float far = distance();
    EXPECT_GT(facing(), 0.999f);
    v.wheel(2);
    EXPECT_LT(distance(), far * 0.8f);
    const Vec3 before = v.view()->position;
    v.drag(100, 0);
    EXPECT_GT((v.view()->position - before).length(), 1.0f);
    EXPECT_GT(facing(), 0.999f);

    v.key("C");
    EXPECT_EQ(v.camera_name(), "the run's");
}

TEST_F(Viewer, TheTimelineShowsElapsedAndTotalAndMovesItsThumb) {
    ReplayViewer v;
    open(v);
    auto bar = [&] {
        std::vector<UiCommand> out;
        v.timeline(1280, out);
        return out;
    };
    auto text = [](const std::vector<UiCommand>& cmds) {
        for (auto& c : cmds)
            if (auto* t = std::get_if<UiText>(&c)) return t->text;
        return std::string();
    };
    // The thumb is the last quad.
    auto thumb = [](const std::vector<UiCommand>& cmds) {
        float x = -1;
        for (auto& c : cmds)
            if (auto* q = std::get_if<UiQuad>(&c)) x = q->rect.x;
        return x;
    };
    const auto start = bar();
    EXPECT_EQ(text(start), "0:00.0 / 0:30.0");
    v.seek(kRunFrames / 2);
    const auto middle = bar();
    EXPECT_EQ(text(middle), "0:15.0 / 0:30.0");
    v.seek(kRunFrames);
    const auto end = bar();
    EXPECT_LT(thumb(start), thumb(middle));
    EXPECT_NEAR(thumb(middle) - thumb(start), thumb(end) - thumb(middle), 1.0f);
}

// The program's viewer in a real window: with a bound it closes by itself at that frame and
// says how the checks went; a replay it cannot play is named.
TEST_F(Viewer, TheWindowsViewerClosesAtTheBoundAndReportsTheChecks) {
    if (!testing::has_display()) GTEST_SKIP() << "no display; run under xvfb-run";
    const std::string good = dir_->write("good.replay", replay_->dump()).string();
    RunResult r = touchdown({"--replay", good, "--frames", "90"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // A check a second: the one of second 1 is met, the rest are not reached.
    EXPECT_NE(r.err.find("good.replay: 1 of " + std::to_string(replay_->at("checks").size()) +
                         " state checks passed"),
              std::string::npos)
        << r.err;

    Json changed = *replay_;
    changed["checks"][0]["hash"] = "0000000000000000";
    changed["checks"][0]["parts"]["/Airplanes/Plane0"] = "0000000000000000";
    const std::string bad = dir_->write("bad.replay", changed.dump()).string();
    r = touchdown({"--replay", bad, "--frames", "90"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("in second 1 (frame 60) the object /Airplanes/Plane0"), std::string::npos)
        << r.err;

    changed = *replay_;
    changed["size"] = {10, 10};
    const std::string tiny = dir_->write("tiny.replay", changed.dump()).string();
    r = touchdown({"--replay", tiny});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("tiny.replay: size: must be [width, height]"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace td
