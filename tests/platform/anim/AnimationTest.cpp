/*
 * Plays short clips on a small object tree and checks the sampled values, the order of events and
 * the playing state. A clip is parsed from JSON and given to a player, and the animation module
 * moves it on by 1/60 s a frame, writing track values to objects and calling event operations on
 * the player's components. The clip parser and the asset loader are then fed bad input, whose
 * errors must name the file and the place.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animation.h"
#include "platform/anim/register.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/register.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Receives animation events and writes down their arguments in order.
class Recorder : public Behaviour {
public:
    std::vector<std::string> marks;
    void mark(std::string s) { marks.push_back(std::move(s)); }
    // Clip events find their target by this name, so it must match the "op" text in the clips.
    static void describe(ClassBuilder<Recorder>& c) { c.op("mark", &Recorder::mark); }
};

// A clip that fails to parse is reported with its error but still returned as null, and the
// calling test goes on.
std::shared_ptr<AnimationClip> clip(const std::string& text) {
    std::string err;
    auto c = parse_clip(nlohmann::json::parse(text), "clips/test.json", err);
    EXPECT_TRUE(c) << err;
    return c;
}

// A panel clip: its child slides from x 0 to 10 in 1 s, with marks at 0, 0.25, 0.75 and 1.
const char* kSlide = R"({"name": "slide", "length": 1.0,
    "tracks": [{"path": "Panel", "property": "position", "keys": [[0, 0, 0, 0], [1, 10, 0, 0]]}],
    "events": [{"time": 0.75, "op": "mark", "arg": "c"}, {"time": 0.25, "op": "mark", "arg": "b"},
               {"time": 0, "op": "mark", "arg": "a"}, {"time": 1, "op": "mark", "arg": "d"}]})";

struct AnimWorld : testing::TestWorld {
    Object* player = nullptr;
    Object* panel = nullptr;
    Animation* anim = nullptr;
    Recorder* rec = nullptr;

    AnimWorld() {
        // The types are registered before any object is built, Recorder included, so that events
        // can look up its operation.
        register_anim(registry);
        register_ui(registry);
        registry.add<Recorder>("Recorder");
        runtime.add_module(std::make_unique<AnimSystem>());
    }
    // A player (hidden first when !shown) with the given clips.
    void build(std::vector<std::shared_ptr<AnimationClip>> clips, bool play_automatically,
               bool shown = true) {
        // The whole tree is put together before it joins the runtime, so a player set to play
        // automatically already has its clips when it is first shown.
        auto o = std::make_unique<Object>("Menu");
        o->set_active(shown);
        panel = &o->add_child(std::make_unique<Object>("Panel"));
        anim = &o->add_component<Animation>();
        anim->clips = std::move(clips);
        anim->playAutomatically = play_automatically;
        rec = &o->add_component<Recorder>();
        // The runtime owns the tree from here; the raw pointers kept in this struct stay good as
        // long as the object is not destroyed.
        player = &runtime.add_root(std::move(o));
    }
};

TEST(Animation, PlaysEitherWayToTheOtherEndFiringEventsInOrder) {
    // A frame is 1/60 s, so a 1 s clip takes about 60 frames and 70 leaves some room. At speed 50
    // a frame covers 0.83 s: the second one passes the end, and all four marks must still fire.
    // The clip lists its events out of order, so the expected order comes from their times.
    struct Case {
        float speed;
        int frames_at_most;
        float end_x;
        std::vector<std::string> marks;
    } cases[] = {
        {1, 70, 10, {"a", "b", "c", "d"}},
        {-1, 70, 0, {"d", "c", "b", "a"}},  // closing a panel: from its end back to its start
        {50, 2, 10, {"a", "b", "c", "d"}},  // the gear shown retracted at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        AnimWorld w;
        w.build({clip(kSlide)}, false);
        AnimationState& st = w.anim->state("slide");
        st.speed = c.speed;
        // Left at the end on purpose: forward play must go back to 0 by itself, while reverse play
        // starts from here.
        st.time = st.length;
        ASSERT_TRUE(w.anim->play("slide"));
        EXPECT_FLOAT_EQ(st.time, c.speed < 0 ? 1.0f : 0.0f);
        int frames = 0;
        // The limit keeps a clip that never ends from hanging the test; the frame check below then
        // fails.
        while (w.anim->is_playing() && frames < 200) {
            w.step();
            ++frames;
        }
        EXPECT_LE(frames, c.frames_at_most);
        EXPECT_FALSE(w.anim->is_playing("slide"));
        EXPECT_NEAR(w.panel->local_position().x, c.end_x, 1e-4);  // the last sample stays
        EXPECT_EQ(w.rec->marks, c.marks);
    }
}

TEST(Animation, MidwayBackwardPlaySamplesBetweenKeys) {
    AnimWorld w;
    w.build({clip(kSlide)}, false);
    w.anim->state("slide").speed = -1;
    w.anim->play("slide");
    // From 1.0 back to 0.7 s, where x is 7. The marks at 1 and 0.75 have been passed, the one at
    // 0.25 has not.
    w.step(18);  // 0.3 s back from the end
    EXPECT_NEAR(w.panel->local_position().x, 7.0f, 1e-3);
    EXPECT_EQ(w.rec->marks, (std::vector<std::string>{"d", "c"}));
}

TEST(Animation, PlayWhenShownRestartsEachTime) {
    AnimWorld w;
    w.build({clip(kSlide)}, true, false);
    w.step(5);
    EXPECT_FALSE(w.anim->is_playing());  // hidden: nothing plays

    w.player->set_active(true);
    // Showing the player starts the clip at once, before any frame is stepped.
    EXPECT_TRUE(w.anim->is_playing("slide"));
    w.step(30);
    EXPECT_NEAR(w.anim->state("slide").time, 0.5f, 1e-3);

    w.player->set_active(false);
    w.step(10);
    EXPECT_NEAR(w.anim->state("slide").time, 0.5f, 1e-3);  // a hidden player does not advance
    w.player->set_active(true);
    w.step();
    // One frame from the start, not one more than 0.5 s: showing it again restarts the clip.
    EXPECT_NEAR(w.anim->state("slide").time, 1.0f / 60, 1e-4);
    // The first pass reached only 0.5 s, so "c" at 0.75 never fired; the second "a" belongs to the
    // restart.
    EXPECT_EQ(w.rec->marks, (std::vector<std::string>{"a", "b", "a"}));

    // Left at speed -1 (a reverse play whose speed was not set back), it restarts from the end.
    w.player->set_active(false);
    w.anim->state("slide").speed = -1;
    w.player->set_active(true);
    // The starting end follows the sign of the speed when the player is shown, just as it does
    // with play().
    EXPECT_FLOAT_EQ(w.anim->state("slide").time, 1.0f);
}

// A player whose clips all ran out has nothing to do, until it is played again, with the
// clips it has then.
TEST(Animation, APlayerThatRanOutPlaysAgainWhenStarted) {
    AnimWorld w;
    w.build({clip(kSlide)}, true);
    w.step(70);
    ASSERT_FALSE(w.anim->is_playing());
    EXPECT_EQ(w.panel->local_position(), (Vec3{10, 0, 0}));
    // Idle frames with nothing playing, so that the next play() has to wake a player that had gone
    // quiet.
    w.step(5);

    w.anim->play("slide");
    w.step(30);
    // One frame moves the panel by 10/60, about 0.17, so this tolerance allows for a single frame
    // of difference.
    EXPECT_NEAR(w.panel->local_position().x, 5.0f, 0.2f);
    w.step(40);
    ASSERT_FALSE(w.anim->is_playing());

    // The new clip runs from 10 to 20, so halfway is 15. Had the player kept the old clip, x would
    // be near 5.
    w.anim->clips = {clip(R"({"name": "back", "length": 1.0, "tracks": [{"path": "Panel",
        "property": "position", "keys": [[0, 10, 0, 0], [1, 20, 0, 0]]}]})")};
    w.step();
    w.anim->play("back");
    w.step(30);
    EXPECT_NEAR(w.panel->local_position().x, 15.0f, 0.2f);
}

TEST(Animation, PlayStopsTheOthersAndAdditiveDoesNot) {
    AnimWorld w;
    auto a = clip(R"({"name": "game_play", "length": 2, "wrapMode": "Loop"})");
    auto b = clip(R"({"name": "throttle_slide", "length": 1})");
    w.build({a, b}, false);

    w.anim->play("game_play");
    w.step(3);
    w.anim->play("throttle_slide");
    EXPECT_FALSE(w.anim->is_playing("game_play"));
    // The stopped clip is also rewound: it had reached 0.05 s after three frames.
    EXPECT_FLOAT_EQ(w.anim->state("game_play").time, 0.0f);
    EXPECT_TRUE(w.anim->is_playing("throttle_slide"));

    w.anim->play_additive("game_play");
    EXPECT_TRUE(w.anim->is_playing("game_play"));
    EXPECT_TRUE(w.anim->is_playing("throttle_slide"));

    w.anim->stop("throttle_slide");
    // Without a name, is_playing() is true while any clip plays; here the looping one is left.
    EXPECT_TRUE(w.anim->is_playing());
    w.anim->stop();
    EXPECT_FALSE(w.anim->is_playing());

    // An unknown name is a logged refusal for play(), but state() has nothing to return and
    // throws.
    EXPECT_FALSE(w.anim->play("no_such_clip"));
    EXPECT_TRUE(w.log.contains("no clip named 'no_such_clip'"));
    EXPECT_THROW(w.anim->state("no_such_clip"), NullReference);
}

TEST(Animation, WrapModes) {
    // Loop: fires its events every pass and keeps playing; ClampForever holds the end.
    AnimWorld w;
    auto loop = clip(R"({"name": "spin", "length": 0.5, "wrapMode": "Loop",
        "events": [{"time": 0.25, "op": "mark", "arg": "half"}]})");
    auto clamp = clip(R"({"name": "hold", "length": 0.5, "wrapMode": "ClampForever",
        "tracks": [{"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [0.5, 2, 2, 2]]}]})");
    w.build({loop, clamp}, false);
    w.anim->play("spin");
    w.anim->play_additive("hold");
    w.step(90);  // 1.5 s: three passes
    EXPECT_TRUE(w.anim->is_playing("spin"));
    // One mark at 0.25 s in each of the three 0.5 s passes.
    EXPECT_EQ(w.rec->marks.size(), 3u);
    // The tolerance is a little over one frame, in case the last pass has already begun the next.
    EXPECT_NEAR(w.anim->state("spin").time, 0.0f, 0.02f);
    // A clip held at its end still counts as playing, which sets ClampForever apart from a clip
    // that runs out.
    EXPECT_TRUE(w.anim->is_playing("hold"));
    EXPECT_FLOAT_EQ(w.anim->state("hold").time, 0.5f);
    EXPECT_EQ(w.player->local_scale(), (Vec3{2, 2, 2}));
}

TEST(Animation, TracksReachWidgetsAndTheShownFlag) {
    AnimWorld w;
    auto c = clip(R"({"name": "fade", "length": 1, "tracks": [
        {"path": "Panel", "property": "color", "keys": [[0, 1, 1, 1, 0], [1, 1, 0, 0, 1]]},
        {"path": "Panel", "property": "fill", "keys": [[0, 0], [1, 1]]},
        {"path": "Panel", "property": "anchoredPosition", "keys": [[0, 0, 0], [1, 100, 50]]},
        {"path": "Panel/Hint", "property": "shown", "keys": [[0, 0], [0.5, 1]]}]})");
    w.build({c}, false);
    // Widgets and child are added after the player was built but before play(), and the tracks
    // must still find them.
    auto& img = w.panel->add_component<Image>();
    auto& rect = w.panel->add_component<RectTransform>();
    Object& hint = w.make(*w.panel, "Hint");
    w.anim->play("fade");
    // A quarter of the clip: alpha rises to 0.25, green falls from 1 to 0.75, and x is a quarter
    // of 100.
    w.step(15);
    EXPECT_NEAR(img.color.a, 0.25f, 1e-3);
    EXPECT_NEAR(img.color.g, 0.75f, 1e-3);
    EXPECT_NEAR(img.fillAmount, 0.25f, 1e-3);
    EXPECT_NEAR(rect.anchoredPosition.x, 25.0f, 1e-2);
    // The flag does not blend: it stays off until its key at 0.5 s. The next 20 frames bring the
    // clip to 0.58 s.
    EXPECT_FALSE(hint.active_self());
    w.step(20);
    EXPECT_TRUE(hint.active_self());
}

TEST(AnimationClip, LoadErrorsNameTheFileAndTrack) {
    // Messages are matched as parts of the error, so some rows give only its ending. Tracks, keys
    // and events are counted from 0. A rotation key needs four entries, its time and three values.
    // A colour may have three or four values, but the number must stay the same along a track.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"length": 1})", "clips/test.json: name: missing"},
        {R"({"name": "x", "length": 0})", "clips/test.json: length: expected a number above 0"},
        {R"({"name": "x", "length": 1, "wrapMode": "PingPong"})", "wrapMode: expected"},
        {R"({"name": "x", "length": 1, "tracks": [{"path": "WingL", "property": "spin", "keys": [[0, 1]]}]})",
         "clips/test.json: track 0 (\"WingL\", spin): property: unknown property \"spin\""},
        {R"({"name": "x", "length": 1, "tracks": [{"path": "WingL", "property": "rotation", "keys": [[0, 1, 2]]}]})",
         "track 0 (\"WingL\", rotation): key 0: expected [t, x, y, z], got a list of 3"},
        {R"({"name": "x", "length": 1, "tracks": [{"path": "A", "property": "fill", "keys": [[0.5, 1], [0.2, 0]]}]})",
         "track 0 (\"A\", fill): key 1: time 0.2 comes before the key before it"},
        {R"({"name": "x", "length": 1, "tracks": [{"path": "A", "property": "fill", "keys": [[2, 1]]}]})",
         "key 0: time 2 is outside the clip"},
        {R"({"name": "x", "length": 1, "tracks": [{"path": "A", "property": "color", "keys": [[0, 1, 1, 1], [1, 1, 1, 1, 1]]}]})",
         "key 1: has 4 values, the keys before have 3"},
        {R"({"name": "x", "length": 1, "events": [{"time": 0.5}]})", "event 0: op: missing"},
        {R"({"name": "x", "length": 1, "events": [{"time": 0.5, "op": "a", "arg": [1]}]})",
         "event 0: arg: expected"},
        // Numbers a float cannot hold.
        {R"({"name": "x", "length": 1e300})", "length: expected a number above 0"},
        {R"({"name": "x", "length": 1, "tracks": [{"path": "A", "property": "fill", "keys": [[0, -1e39]]}]})",
         "key 0: entry 1 is not a number"},
        {R"({"name": "x", "length": 1, "events": [{"time": 0.5, "op": "a", "arg": 1e300}]})",
         "event 0: arg: 1e+300 is out of range"},
        {R"({"name": "x", "length": 1, "trakcs": []})", "unknown key 'trakcs'"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(parse_clip(nlohmann::json::parse(c.json), "clips/test.json", err)) << c.json;
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }

    testing::TestWorld w;
    // The loader must be in place before the first get(), since it is what turns a clip file into
    // an AnimationClip.
    add_clip_loader(w.assets);
    std::string err;
    EXPECT_FALSE(w.assets.get<AnimationClip>("clips/missing.json", &err));
    EXPECT_EQ(err, "clips/missing.json: no such file");
}

TEST(AnimationClip, UnreadableClipFilesAreErrorsWithTheirPlace) {
    TempDir dir("td-clips");
    // A directory with a clip's name: it exists, so the error must differ from the one for a
    // missing file.
    std::filesystem::create_directories(dir.path / "clips/folder.json");
    dir.write("clips/huge.json", "{\"name\": \"x\",\n \"length\": 1e999}");
    // 0xE9 followed by a quote is not a valid UTF-8 sequence; it is the 14th byte of the file.
    dir.write("clips/latin1.json", "{\"name\": \"Caf\xE9\", \"length\": 1}");
    // The asset root is the temporary directory, declared first so that it is removed only after
    // this world is gone.
    testing::TestWorld w(dir.path);
    add_clip_loader(w.assets);
    for (auto [rel, message] :
         {std::pair{"clips/folder.json", "clips/folder.json: is a directory, not a file"},
          std::pair{"clips/huge.json", "clips/huge.json: 2:12: number out of range"},
          std::pair{"clips/latin1.json", "clips/latin1.json: 1:14: not UTF-8 text (byte 0xE9)"}}) {
        std::string err;
        EXPECT_FALSE(w.assets.get<AnimationClip>(rel, &err));
        // Compared whole, so the path must be the relative one that was asked for, without the
        // temporary directory.
        EXPECT_EQ(err, message);
    }
}

}  // namespace
}  // namespace td
