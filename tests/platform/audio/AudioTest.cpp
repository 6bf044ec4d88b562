/*
 * Drives the Audio module through a small test world and checks what arrives at its backend,
 * without needing a sound device. Tests change sources, listeners or the object tree, step the
 * world, and read the result from a recording backend that files source states under object paths.
 * A second backend also counts the calls, to show that unchanged voices and listeners are not sent
 * again. The last tests cover sound files that cannot be loaded and an OpenAL device that does not
 * exist.
 */
#include <functional>

#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/audio/register.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

// A test world with sound loading and an Audio module in place. The module owns the backend; rec
// only looks into it and is valid as long as the runtime keeps the module.
struct AudioWorld : testing::TestWorld {
    RecordingAudioBackend* rec = nullptr;
    Audio* audio = nullptr;

    AudioWorld() {
        register_audio(registry);
        add_audio_loader(assets);
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The pointer has to be taken before the move below, which leaves backend null.
        rec = backend.get();
        audio = &runtime.add_module(std::make_unique<Audio>(std::move(backend)));
    }
    // Loads through the world's assets. A failed load marks the test as failed with the loader's
    // message, and the null pointer is still returned.
    std::shared_ptr<AudioClip> sound(const std::string& path) {
        std::string err;
        auto c = assets.get<AudioClip>(path, &err);
        EXPECT_TRUE(c) << err;
        return c;
    }
};

TEST(Audio, OneShotsAreRecordedWithTheirVolume) {
    AudioWorld w;
    auto brake = w.sound("sounds/brake.wav");
    ASSERT_GT(brake->length_seconds(), 0.0);
    EXPECT_EQ(brake->channels, 1);

    // Six steps of 1/60 s bring the time to 0.1 s, which the play record must carry as its t.
    w.step(6);
    w.audio->play_clip_at_point(brake, {1, 2, 3}, 0.7f);
    Object& plane = w.make("Plane");
    auto& src = plane.add_component<AudioSource>();
    src.volume = 0.5f;
    src.play_one_shot(brake, 0.7f);

    // No step has run since the two calls: plays are recorded at once, in call order.
    ASSERT_EQ(w.rec->plays().size(), 2u);
    const PlayRecord& point = w.rec->plays()[0];
    EXPECT_EQ(point.clip, "sounds/brake.wav");
    EXPECT_TRUE(point.at_point);
    EXPECT_EQ(point.source, "");
    EXPECT_EQ(point.point, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(point.volume, 0.7f);
    EXPECT_NEAR(point.t, 0.1, 1e-6);

    const PlayRecord& shot = w.rec->plays()[1];
    EXPECT_EQ(shot.source, "/Plane");
    EXPECT_FALSE(shot.at_point);
    EXPECT_FLOAT_EQ(shot.volume, 0.35f);  // source volume × scale
    EXPECT_FALSE(src.is_playing());       // a one-shot is not the source's own clip

    // Fire and forget: both end when the clip has run out.
    w.step_seconds(brake->length_seconds() + 0.1);
    EXPECT_EQ(w.rec->active_voices(), 0u);
}

TEST(Audio, SourceStatesFollowPlayPauseMuteAndStop) {
    AudioWorld w;
    auto engine = w.sound("sounds/engine0.wav");
    Object& plane = w.make("Plane");
    auto& src = plane.add_component<AudioSource>();
    src.clip = engine;
    src.loop = true;
    // Fields written before play() must already be in the play record, so a muted source starts
    // muted instead of being silenced a frame later.
    src.mute = true;
    src.play();
    ASSERT_EQ(w.rec->plays().size(), 1u);
    EXPECT_TRUE(w.rec->plays()[0].muted);
    EXPECT_TRUE(w.rec->plays()[0].loop);
    // st points at the backend's own state and is read again after each call below. As no step
    // comes between, the setters, pause() and stop() must reach the backend directly.
    const SourceState* st = w.rec->source("/Plane");
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->playing);
    EXPECT_TRUE(st->muted);
    EXPECT_TRUE(src.is_playing());

    src.set_mute(false);
    src.set_pitch(1.4f);
    EXPECT_FALSE(st->muted);
    EXPECT_FLOAT_EQ(st->pitch, 1.4f);

    src.pause();
    EXPECT_FALSE(src.is_playing());
    EXPECT_TRUE(st->paused);
    // Three clip lengths pass while paused, so a voice that kept running would have gone past its
    // end several times.
    w.step_seconds(engine->length_seconds() * 3);
    src.unpause();
    EXPECT_TRUE(src.is_playing());  // a looping clip goes on

    src.stop();
    EXPECT_FALSE(src.is_playing());
    EXPECT_FALSE(st->playing);
}

// A playing source is followed by its object's path as the object is renamed or moved in the
// tree, its own name or a parent's.
TEST(Audio, PlayingSourceFollowsItsObjectThroughRenamesAndMoves) {
    AudioWorld w;
    Object& ship = w.make("Ship");
    Object& plane = w.make("Plane");
    auto& src = plane.add_component<AudioSource>();
    src.clip = w.sound("sounds/engine0.wav");
    src.loop = true;
    src.play();
    w.step();
    ASSERT_TRUE(w.rec->source("/Plane"));

    struct Move {
        const char* what;
        std::function<void()> apply;
        const char* path;
    };
    // The moves build on each other, so their order matters: the plane is already called Jet when
    // it goes under Ship, which makes the path /Ship/Jet.
    const Move moves[] = {
        {"renamed", [&] { plane.name = "Jet"; }, "/Jet"},
        {"put under another object", [&] { plane.set_parent(&ship); }, "/Ship/Jet"},
        {"parent renamed", [&] { ship.name = "Carrier"; }, "/Carrier/Jet"},
        {"renamed to a parent's name", [&] { plane.name = "Carrier"; }, "/Carrier/Carrier"},
        {"back at the root", [&] { plane.set_parent(nullptr); }, "/Carrier"},
    };
    // Every move gets a pitch of its own, 1.1 then 1.2 and so on up to 1.5. A state left over
    // under an earlier path, or one no longer updated, would show the wrong value.
    float pitch = 1;
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        m.apply();
        pitch += 0.1f;
        src.set_pitch(pitch);
        w.step();
        const SourceState* st = w.rec->source(m.path);
        ASSERT_TRUE(st);
        EXPECT_TRUE(st->playing);
        EXPECT_FLOAT_EQ(st->pitch, pitch);
    }
}

TEST(Audio, ShowingAndRemovingSources) {
    AudioWorld w;
    auto music = w.sound("sounds/music_loop.wav");
    auto o = std::make_unique<Object>("Music");
    // Hidden before it joins the runtime, so that playOnAwake has no visible object to start on
    // and adding the root plays nothing.
    o->set_active(false);
    auto& src = o->add_component<AudioSource>();
    src.clip = music;
    src.loop = true;
    src.playOnAwake = true;
    Object& obj = w.runtime.add_root(std::move(o));
    EXPECT_TRUE(w.rec->plays().empty());

    obj.set_active(true);  // play on awake: when shown
    EXPECT_TRUE(src.is_playing());
    obj.set_active(false);  // hidden sources fall silent
    EXPECT_FALSE(w.rec->source("/Music")->playing);
    obj.set_active(true);
    // One play for each time the object was shown: hiding ended the first, and showing it again
    // started a new one.
    EXPECT_EQ(w.rec->plays().size(), 2u);

    w.runtime.remove(obj);
    w.step();
    EXPECT_EQ(w.rec->active_voices(), 0u);
}

TEST(Audio, ListenerVolumeAndPosition) {
    AudioWorld w;
    Object& cam = w.make("Camera");
    cam.add_component<AudioListener>();
    cam.set_position({0, 5, -10});
    w.audio->set_listener_volume(0);
    EXPECT_FLOAT_EQ(w.rec->listener_volume(), 0.0f);
    // Volumes above 1 are cut to 1, so 1.5 reads back as 1.
    w.audio->set_listener_volume(1.5f);
    EXPECT_FLOAT_EQ(w.audio->listener_volume(), 1.0f);
    // The camera's position is taken up during a step, whereas the zero volume above was in the
    // backend without one.
    w.step();
    EXPECT_FLOAT_EQ(w.rec->listener_volume(), 1.0f);
    EXPECT_EQ(w.rec->listener_position(), (Vec3{0, 5, -10}));
}

// Counts what reaches the backend and keeps the last voice settings it was given.
struct CountingBackend : RecordingAudioBackend {
    int updates = 0;
    int listener_sets = 0;
    Voice last;
    Quat listener_rotation;
    // Counts, then passes the call on, so the recorded state stays as complete as with the plain
    // recording backend.
    void update_voice(VoiceId id, const Voice& v) override {
        ++updates;
        last = v;
        RecordingAudioBackend::update_voice(id, v);
    }
    void set_listener(Vec3 position, Quat rotation, float volume) override {
        ++listener_sets;
        listener_rotation = rotation;
        RecordingAudioBackend::set_listener(position, rotation, volume);
    }
};

// The same set-up as AudioWorld with the counting backend in its place; rec is again a view into
// what the module owns.
struct CountingWorld : testing::TestWorld {
    CountingBackend* rec = nullptr;
    CountingWorld() {
        register_audio(registry);
        add_audio_loader(assets);
        auto backend = std::make_unique<CountingBackend>();
        rec = backend.get();
        runtime.add_module(std::make_unique<Audio>(std::move(backend)));
    }
};

// A voice is pushed again only when something about its source changed, however the change
// was made: a setter, a field written directly, or the object moved by its parent.
TEST(Audio, VoicesArePushedOnlyWhenTheirSourceChanged) {
    CountingWorld w;
    Object& ship = w.make("Ship");
    Object& plane = w.make(ship, "Plane");
    auto& src = plane.add_component<AudioSource>();
    src.clip = w.assets.get<AudioClip>("sounds/engine0.wav");
    src.loop = true;
    src.play();
    w.step(3);
    // The count after starting up is taken as it is and only differences are checked, so the test
    // does not depend on how many pushes a start needs.
    const int settled = w.rec->updates;
    w.step(3);
    EXPECT_EQ(w.rec->updates, settled) << "nothing changed";

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<bool(const Voice&)> heard;
    };
    // Changes add up over the list. With the ship at z 40 the plane, still at its local origin, is
    // heard at (0, 0, 40); its own local move to x 3 then gives (3, 0, 40).
    const Change changes[] = {
        {"volume field", [&] { src.volume = 0.25f; },
         [](const Voice& v) { return v.volume == 0.25f; }},
        {"pitch setter", [&] { src.set_pitch(1.5f); },
         [](const Voice& v) { return v.pitch == 1.5f; }},
        {"mute field", [&] { src.mute = true; }, [](const Voice& v) { return v.muted; }},
        {"loop field", [&] { src.loop = false; }, [](const Voice& v) { return !v.loop; }},
        {"placed in the world", [&] { src.spatialBlend = 1; },
         [](const Voice& v) { return v.positional; }},
        {"parent moved",
         [&] {
             ship.set_position({0, 0, 40});
         },
         [](const Voice& v) {
             return v.position == Vec3{0, 0, 40};
         }},
        {"moved itself",
         [&] {
             plane.set_local_position({3, 0, 0});
         },
         [](const Voice& v) {
             return v.position == Vec3{3, 0, 40};
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const int before = w.rec->updates;
        c.apply();
        w.step();
        EXPECT_EQ(w.rec->updates, before + 1);
        EXPECT_TRUE(c.heard(w.rec->last));
        // Two quiet steps show that the change was taken as the new state and does not count as a
        // difference in every later frame.
        w.step(2);
        EXPECT_EQ(w.rec->updates, before + 1) << "pushed again without a change";
    }
    // A setter given the value the source has does not push either.
    const int before = w.rec->updates;
    // These are the values the changes above left behind: pitch 1.5, volume 0.25, muted.
    src.set_pitch(1.5f);
    src.set_volume(0.25f);
    src.set_mute(true);
    w.step();
    EXPECT_EQ(w.rec->updates, before);
}

// The listener reaches the backend when it moved (by itself or its parent) or another one took
// over, and not in frames where nothing changed.
TEST(Audio, ListenerIsSentWhenItMovedOrChanged) {
    CountingWorld w;
    Object& plane = w.make("Plane");
    Object& cam = w.make(plane, "Camera");
    cam.set_local_position({0, 2, -6});
    cam.add_component<AudioListener>();
    w.step();
    EXPECT_EQ(w.rec->listener_position(), (Vec3{0, 2, -6}));
    const int sent = w.rec->listener_sets;
    w.step(3);
    EXPECT_EQ(w.rec->listener_sets, sent);

    plane.set_position({10, 0, 0});
    w.step();
    EXPECT_EQ(w.rec->listener_position(), (Vec3{10, 2, -6}));

    // Turning the parent turns the camera with it, though the camera's local values stay as they
    // were.
    plane.set_euler({0, 90, 0});
    w.step();
    EXPECT_EQ(w.rec->listener_rotation, cam.rotation());

    // Another listener, the first one hidden: the second is heard from.
    Object& tower = w.make("Tower");
    tower.set_position({0, 30, 0});
    auto& second = tower.add_component<AudioListener>();
    cam.set_active(false);
    w.step();
    EXPECT_EQ(w.rec->listener_position(), (Vec3{0, 30, 0}));

    // Its removal leaves no listener: heard from the origin.
    w.runtime.remove(tower);
    (void)second;
    w.step(2);
    EXPECT_EQ(w.rec->listener_position(), (Vec3{0, 0, 0}));

    // The plane's turn has swung the camera around it, so the expected place is asked of the
    // camera instead of written out as numbers.
    cam.set_active(true);
    w.step();
    EXPECT_EQ(w.rec->listener_position(), cam.position());
}

TEST(Audio, BadSoundFilesAreNamed) {
    AudioWorld w;
    std::string err;
    EXPECT_FALSE(w.assets.get<AudioClip>("sounds/missing.wav", &err));
    EXPECT_EQ(err, "sounds/missing.wav: no such file");
    // This file exists but holds no WAV data, so it is refused for its content, with a different
    // message from the missing file's.
    EXPECT_FALSE(w.assets.get<AudioClip>("resources.json", &err));
    EXPECT_EQ(err, "resources.json: not a WAV file; only WAV sounds are played");
}

TEST(Audio, OpenAlWithoutADeviceIsSilentNotFatal) {
    Log log;
    log.set_echo(false);
    // The caller gets a usable backend even when the device cannot be opened; the failure shows
    // only in the log, which names the device.
    auto backend = make_openal_backend("no such device 42", log);
    ASSERT_TRUE(backend);
    EXPECT_TRUE(log.contains("no such device 42"));
    Voice v;
    backend->play(v, 0);  // nothing to play: no crash
    backend->update(0.1f);
}

}  // namespace
}  // namespace td
