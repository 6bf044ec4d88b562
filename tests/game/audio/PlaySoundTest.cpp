// The sound manager heard through the recording backend: the effects switch, the music
// toggle, the fixed and drawn volumes, the source arrays, voice cues taking turns.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/audio/MyAudioSettings.h"
#include "game/audio/PlaySound.h"
#include "game/register.h"
#include "game/state/Profile.h"
#include "platform/audio/Audio.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/core/Object.h"
#include "platform/prefs/Prefs.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

// Builds a clip in memory, so no sound file is read. The sample count is seconds times the clip's
// own sample rate, so the default 0.5 fills half a second, the length the voice cue timings below
// count on. The path is just a label, and the tests use it to tell recorded plays apart.
std::shared_ptr<AudioClip> clip(const std::string& path, float seconds = 0.5f) {
    auto c = std::make_shared<AudioClip>();
    c->path = path;
    c->samples.assign(size_t(seconds * c->sample_rate), 0.1f);
    return c;
}

// A runtime with one PlaySound, its three looping sources and a recording backend. The two
// arguments are the saved switches; leaving one out leaves its key unset, as on a first run. When
// the constructor returns, the start delay has passed, so sources whose switch is on are already
// playing and already count among the recorded plays.
struct SoundWorld {
    TestWorld w;
    RecordingAudioBackend* rec = nullptr;
    PlaySound* sound = nullptr;
    AudioSource *music = nullptr, *engine = nullptr, *fly = nullptr;

    explicit SoundWorld(std::optional<int> sfx = {}, std::optional<int> music_switch = {}) {
        register_game(w.registry);
        // The switches and the list of asked sounds are static members that outlive a world, so a
        // previous test's values would carry over without this reset.
        w.registry.reset_class_values();
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The pointer is taken before the move hands ownership to the Audio module. It stays
        // usable because the runtime inside w lives as long as this fixture.
        rec = backend.get();
        w.runtime.add_module(std::make_unique<Audio>(std::move(backend)));
        // Both switches must be in the prefs before MyAudioSettings is added below, since that is
        // when the saved values are loaded.
        if (sfx) w.prefs->set_int(profile::kSfx, *sfx);
        if (music_switch) w.prefs->set_int(profile::kBackgroundSound, *music_switch);
        w.make("AudioSettings").add_component<MyAudioSettings>();  // loads the saved switches
        // The object's name also gives the clip its path, so "Music" is recorded as
        // sounds/Music.wav. Looping matters: the clips last half a second, and a source that did
        // not loop would have ended before the tests that step for a second look at it.
        auto source = [&](const char* name) {
            AudioSource& s = w.make(name).add_component<AudioSource>();
            s.clip = clip(std::string("sounds/") + name + ".wav");
            s.loop = true;
            return &s;
        };
        music = source("Music");
        engine = source("Engine");
        fly = source("Fly");
        Object& o = w.make("SoundManager");
        // A position away from the origin lets the tests tell a play at the manager from one at a
        // default point.
        o.set_position({1, 2, 3});
        sound = &o.add_component<PlaySound>();
        sound->awakeAudioSources = {music, nullptr};  // empty entries are skipped
        sound->PlaneAudioSources = {engine};
        sound->FlyAudioSources = {fly};
        sound->buttonClickSound = clip("sounds/click.wav");
        sound->brake = clip("sounds/brake.wav");
        sound->typing_Sound = clip("sounds/typing.wav");
        sound->increase_speed = clip("sounds/increase.wav");
        sound->slow_speed_down = clip("sounds/slow.wav");
        sound->explosionSound = clip("sounds/explosion.wav");
        w.step_seconds(0.2);  // past startDelay
    }
    // Counts plays made at a point in the world. Plays through a source, such as the music and
    // engine starting up, are left out.
    size_t point_plays() const {
        return size_t(std::count_if(rec->plays().begin(), rec->plays().end(),
                                    [](const PlayRecord& p) { return p.at_point; }));
    }
    bool playing(AudioSource* s) const { return s->is_playing(); }
};

TEST(PlaySound, StartsItsSourcesByTheSwitchesShortlyAfterSceneStart) {
    struct Case {
        std::optional<int> sfx, music;
        bool music_plays, effects_play;
    };
    // The music switch follows the same rule as the effects switch: 1 is on, and another number
    // such as 7 counts as off.
    const Case cases[] = {
        {{}, {}, true, true},                                            // first run: both on
        {1, 1, true, true},   {0, 1, true, false}, {2, 1, true, false},  // only 1 is on
        {1, 0, false, true},  {1, 7, false, true},
    };
    for (const Case& c : cases) {
        SoundWorld s(c.sfx, c.music);
        EXPECT_EQ(s.playing(s.music), c.music_plays);
        EXPECT_EQ(s.playing(s.engine), c.effects_play);
        EXPECT_EQ(s.playing(s.fly), c.effects_play);
        // The switches work on the sources. The listener's overall volume stays at full even with
        // the music or the effects off.
        EXPECT_EQ(s.rec->listener_volume(), 1);
    }
}

TEST(PlaySound, WithSoundEffectsOffNothingButTheMusicSounds) {
    for (int off : {0, 2}) {
        SoundWorld s(off);
        s.sound->PlayButtonSound();
        s.sound->PlayCrashSound();
        s.sound->PlayBrakeSound();
        s.sound->play_Typing_Sound1();
        // This call and the two static ones below skip the named sounds, so the effects switch has
        // to hold for them as well. The engine source has a clip of its own, which the null clip
        // in the last call would otherwise fall back to.
        s.sound->PlayClipAtPoint(s.sound->brake, {0, 0, 0}, 1);
        PlaySound::PlayEffect(s.engine, s.sound->brake, 1, false);
        PlaySound::PlayOneShot(s.engine, nullptr, 1, true);
        s.w.step();
        EXPECT_EQ(s.point_plays(), 0u);
        // The point count above cannot see a play through the engine source, so every recorded
        // clip is checked too.
        for (auto& p : s.rec->plays())
            EXPECT_EQ(p.clip, "sounds/Music.wav") << "only the music, switch " << off;
        // Still asked for: callers and tests see the names.
        EXPECT_EQ(PlaySound::played.back(), "play_Typing_Sound1");
    }
}

TEST(PlaySound, NamedSoundsPlayTheirClipAtTheManagerAtTheirVolume) {
    SoundWorld s;
    s.sound->PlayBrakeSound();
    s.sound->PlayIncreaseSpeedSound();
    s.sound->PlaySlowSpeedSound();  // a voice cue: waits for "increase speed" to end
    s.sound->PlayStarSound();       // no clip assigned: silent
    // The line being spoken lasts 0.5 s, so 0.6 s is enough for the waiting cue to start.
    s.w.step_seconds(0.6);
    ASSERT_EQ(s.point_plays(), 3u);
    const auto& plays = s.rec->plays();
    // The last three plays are brake, increase speed and slow speed. The plays before them are the
    // sources starting up.
    const PlayRecord& brake = plays[plays.size() - 3];
    EXPECT_EQ(brake.clip, "sounds/brake.wav");
    EXPECT_FLOAT_EQ(brake.volume, 0.7f);
    EXPECT_EQ(brake.point, (Vec3{1, 2, 3}));
    EXPECT_NE(plays[plays.size() - 2].clip, plays.back().clip) << "faster and slower differ";
}

// Every named sound plays its own clip, and no other, at its volume: called by type as the game's
// classes call it, and by its name as a scene control or an animation event calls it.
TEST(PlaySound, EveryNamedSoundPlaysItsOwnClip) {
    using Clip = PlaySound::Clip;
    // Pointers to members let one loop call the method, swap the clip and read it back. The op
    // text must match the method's registered name, because the second pass sends it as a message.
    struct Row {
        const char* op;
        void (PlaySound::*call)();
        Clip PlaySound::*clip;
        float volume;  // 0: drawn from 0.2 to 0.3
    };
    const Row rows[] = {
        {"PlayButtonSound", &PlaySound::PlayButtonSound, &PlaySound::buttonClickSound, 1},
        {"PlayCrashSound", &PlaySound::PlayCrashSound, &PlaySound::explosionSound, 1},
        {"PlaysplashSound", &PlaySound::PlaysplashSound, &PlaySound::splashSound, 1},
        {"PlayCollectSound", &PlaySound::PlayCollectSound, &PlaySound::collectSound, 1},
        {"PlayStarSound", &PlaySound::PlayStarSound, &PlaySound::star_Sound, 1},
        {"PlayWelldoneSound", &PlaySound::PlayWelldoneSound, &PlaySound::Welldone, 1},
        {"PlayFailedSound", &PlaySound::PlayFailedSound, &PlaySound::mission_failed, 1},
        {"PlayCompleteSound", &PlaySound::PlayCompleteSound, &PlaySound::mission_complete, 1},
        {"PlayGearInSound", &PlaySound::PlayGearInSound, &PlaySound::landing_in, 1},
        {"PlayGearOutSound", &PlaySound::PlayGearOutSound, &PlaySound::landing_out, 1},
        {"PlayFollowRouteSound", &PlaySound::PlayFollowRouteSound, &PlaySound::follow_route_line,
         1},
        {"PlayOutOfRouteSound", &PlaySound::PlayOutOfRouteSound, &PlaySound::out_of_route, 1},
        {"PlayPassThroughSound", &PlaySound::PlayPassThroughSound, &PlaySound::pass_through_squares,
         1},
        {"PlayIncreaseSpeedSound", &PlaySound::PlayIncreaseSpeedSound, &PlaySound::increase_speed,
         1},
        {"PlayLandedSuccessfullySound", &PlaySound::PlayLandedSuccessfullySound,
         &PlaySound::LandedSuccessfully, 1},
        {"PlaySlowSpeedSound", &PlaySound::PlaySlowSpeedSound, &PlaySound::slow_speed_down, 1},
        {"PlayBrakeSound", &PlaySound::PlayBrakeSound, &PlaySound::brake, 0.7f},
        {"PlayLovely_seaside_Sound", &PlaySound::PlayLovely_seaside_Sound,
         &PlaySound::lovely_seaside, 1},
        {"PlayDont_WorrySound", &PlaySound::PlayDont_WorrySound, &PlaySound::dont_worry, 1},
        {"PlayO_myGoshSound", &PlaySound::PlayO_myGoshSound, &PlaySound::oh_my_gosh, 1},
        {"PlayThe_Engine_blownSound", &PlaySound::PlayThe_Engine_blownSound,
         &PlaySound::the_engine_is_almost_to_blow, 1},
        {"play_Typing_Sound1", &PlaySound::play_Typing_Sound1, &PlaySound::typing_Sound, 0},
    };
    SoundWorld s;
    // Each clip field its own clip, named after the field's row.
    for (const Row& r : rows)
        s.sound->*r.clip = clip(std::string("sounds/") + r.op + ".wav");
    Object& manager = s.sound->object();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.op);
        for (bool by_name : {false, true}) {
            s.w.step_seconds(0.6);  // past the voice cue before, which this one would wait for
            // Counting before the call shows that it added exactly one play at once. A cue still
            // waiting its turn would add none and fail here.
            const size_t before = s.rec->plays().size();
            if (by_name)
                s.w.runtime.send_message(manager, r.op);
            else
                (s.sound->*r.call)();
            ASSERT_EQ(s.rec->plays().size(), before + 1) << (by_name ? "by name" : "by type");
            const PlayRecord& p = s.rec->plays().back();
            EXPECT_EQ(p.clip, (s.sound->*r.clip)->path);
            EXPECT_TRUE(p.at_point);
            EXPECT_EQ(p.point, manager.position());
            // A volume of 0 in the table is a marker for the random range, not an expected
            // silence.
            if (r.volume > 0) {
                EXPECT_FLOAT_EQ(p.volume, r.volume);
            } else {
                EXPECT_GE(p.volume, 0.2f);
                EXPECT_LE(p.volume, 0.3f);
            }
        }
    }
}

// ---- voice cues take turns ----

// When each recorded play of `path` started, in game time.
std::vector<double> starts(const SoundWorld& s, const std::string& path) {
    // Start times come back in the order played, in scaled game time. Callers that want real
    // seconds must divide by the time scale.
    std::vector<double> t;
    for (const PlayRecord& p : s.rec->plays())
        if (p.clip == path) t.push_back(p.t);
    return t;
}

// Mission start asks for "increase speed" and, a moment later, "follow the route line": the
// second is heard when the first has been said, whole, at the manager and at its volume.
TEST(PlaySound, AVoiceCueWaitsForTheOneBeingSpoken) {
    struct Case {
        const char* what;
        float time_scale;  // the seagull intro runs at half speed; speech does not
        double gap;        // real seconds between the two asks
    };
    const Case cases[] = {
        {"asked at once", 1, 0}, {"asked mid-line", 1, 0.25}, {"intro", 0.5, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundWorld s;
        s.sound->follow_route_line = clip("sounds/route.wav", 1.0f);
        // Set after the fixture has finished its own stepping, so the slower clock covers just the
        // cues under test.
        s.w.runtime.time().time_scale = c.time_scale;
        const double t0 = s.w.runtime.time().game_time;
        s.sound->PlayIncreaseSpeedSound();  // 0.5 s long
        s.w.step_seconds(c.gap);
        s.sound->PlayFollowRouteSound();
        s.w.step_seconds(2);
        const auto increase = starts(s, "sounds/increase.wav");
        const auto route = starts(s, "sounds/route.wav");
        ASSERT_EQ(increase.size(), 1u);
        ASSERT_EQ(route.size(), 1u);
        // At half speed, a cue that starts 0.25 s of game time after t0 has waited 0.25 / 0.5 =
        // 0.5 real seconds, the full length of the first line.
        const double real_gap = (route[0] - t0) / c.time_scale;
        EXPECT_GE(real_gap, 0.5 - 1e-6) << "not over the first line";
        // The slack is one and a half frames at 60 a second, 0.025 s, because a waiting cue can
        // start no earlier than the first frame after the line ends.
        EXPECT_LE(real_gap, 0.5 + 1.5 / 60) << "as soon as it ends";
        const PlayRecord& p = s.rec->plays().back();
        EXPECT_EQ(p.clip, "sounds/route.wav");
        EXPECT_FLOAT_EQ(p.volume, 1);
        EXPECT_EQ(p.point, (Vec3{1, 2, 3}));
        // Asked for in call order, whenever heard.
        EXPECT_EQ(PlaySound::played.back(), "PlayFollowRouteSound");
    }
}

TEST(PlaySound, OtherSoundsDoNotWaitForAVoiceNorAVoiceForThem) {
    SoundWorld s;
    s.sound->PlayBrakeSound();
    s.sound->PlayIncreaseSpeedSound();
    s.sound->PlayButtonSound();
    s.sound->PlayCrashSound();
    // No frame is stepped before this count, so a sound that had been queued would be missing from
    // it.
    EXPECT_EQ(s.point_plays(), 4u) << "all at once";
}

TEST(PlaySound, WaitingVoiceCuesAreSaidInTurnAndEachOnce) {
    SoundWorld s;
    s.sound->out_of_route = clip("sounds/out.wav");
    s.sound->PlayIncreaseSpeedSound();
    s.sound->PlayOutOfRouteSound();
    s.sound->PlaySlowSpeedSound();
    s.sound->PlayOutOfRouteSound();  // already waiting: not said twice
    // Three lines of 0.5 s need about 1.5 s. The rest of the time would let a wrongly repeated
    // fourth line be heard.
    s.w.step_seconds(3);
    std::vector<std::string> heard;
    for (const PlayRecord& p : s.rec->plays())
        if (p.at_point) heard.push_back(p.clip);
    const std::vector<std::string> want = {"sounds/increase.wav", "sounds/out.wav",
                                           "sounds/slow.wav"};
    EXPECT_EQ(heard, want);
    EXPECT_NEAR(starts(s, "sounds/slow.wav")[0] - starts(s, "sounds/out.wav")[0], 0.5, 1.0 / 60)
        << "one after the other";
}

TEST(PlaySound, AWaitingVoiceCueIsDroppedWhenEffectsGoOffAndHeldWhileSilent) {
    {
        SoundWorld s;
        s.sound->PlayIncreaseSpeedSound();
        s.sound->PlaySlowSpeedSound();
        // Switched off while the second cue is still waiting. The 0.6 s step then carries the game
        // past the end of the first line, when that cue would have been due.
        MyAudioSettings::soundEffects = 0;
        s.w.step_seconds(0.6);
        MyAudioSettings::soundEffects = 1;
        // With effects on again and a full second to play in, a cue that had merely been held back
        // would show up here.
        s.w.step_seconds(1);
        EXPECT_TRUE(starts(s, "sounds/slow.wav").empty()) << "dropped, not heard later";
    }
    {
        SoundWorld s;
        Audio& audio = *s.w.runtime.module<Audio>();
        s.sound->PlayIncreaseSpeedSound();
        s.sound->PlaySlowSpeedSound();
        audio.set_listener_volume(0);  // the pause's silence
        // Long past the end of the first line, so silence is the one thing still holding the
        // second cue back.
        s.w.step_seconds(2);
        EXPECT_TRUE(starts(s, "sounds/slow.wav").empty()) << "not spent on a silent game";
        audio.set_listener_volume(1);
        // A single frame is enough, because the line it was waiting for ended long ago.
        s.w.step();
        EXPECT_EQ(starts(s, "sounds/slow.wav").size(), 1u) << "heard on resume";
    }
}

TEST(PlaySound, TypingIsDrawnBetweenAFifthAndThreeTenthsOnEveryCall) {
    SoundWorld s;
    // Both start outside the range, so the first typing play replaces them. If no typing play were
    // recorded, hi - lo would be -1 and the last check would fail.
    float lo = 1, hi = 0;
    // All 400 calls happen without a step, which works because typing is not a voice cue and does
    // not queue.
    for (int i = 0; i < 400; ++i)
        s.sound->play_Typing_Sound1();
    for (auto& p : s.rec->plays())
        if (p.clip == "sounds/typing.wav") lo = std::min(lo, p.volume), hi = std::max(hi, p.volume);
    EXPECT_GE(lo, 0.2f);
    EXPECT_LE(hi, 0.3f);
    // The full range is 0.1 wide, so 400 draws should cover well over 0.08 of it, while a fixed
    // volume would give 0.
    EXPECT_GT(hi - lo, 0.08f) << "drawn, not fixed";
}

TEST(PlaySound, TheMusicTogglePausesAndResumesAtOnceWithTheSavedValue) {
    SoundWorld s;
    s.w.step_seconds(1);
    // Writing the switch changes nothing by itself; BgMusicCheck reads it and pauses or resumes
    // the music.
    MyAudioSettings::background = 0;
    s.sound->BgMusicCheck();
    EXPECT_TRUE(s.music->is_paused());
    MyAudioSettings::background = 1;
    s.sound->BgMusicCheck();
    EXPECT_TRUE(s.music->is_playing());
    // The three plays are the ones from the fixture's start. A restart would have recorded a
    // fourth, while a resume records nothing.
    EXPECT_EQ(s.rec->plays().size(), 3u) << "resumed, not restarted: music, engine, fly";

    // The background switch is still 1 here, so this pause does not depend on it, and it leaves
    // the engine source alone.
    s.sound->PauseBgMusic();
    EXPECT_TRUE(s.music->is_paused()) << "whatever the switch";
    EXPECT_TRUE(s.engine->is_playing());
}

TEST(PlaySound, TheEffectsToggleReachesTheAirplaneAndFlightSourcesAtTheNextCheck) {
    SoundWorld s;
    MyAudioSettings::soundEffects = 0;
    EXPECT_TRUE(s.engine->is_playing()) << "not before the check";
    // Each check covers its own array, PlaneAudioSources here and FlyAudioSources on the next
    // line, so both calls are needed to silence the effects.
    s.sound->PlaneSoundCheck();
    s.sound->flySoundCheck();
    EXPECT_TRUE(s.engine->is_paused());
    EXPECT_TRUE(s.fly->is_paused());
    EXPECT_TRUE(s.music->is_playing());
}

TEST(PlaySound, HiddenSourcesOfTheArraysStaySilent) {
    SoundWorld s;
    AudioSource& other = s.w.make("OtherEngine").add_component<AudioSource>();
    other.clip = clip("sounds/other.wav");
    other.object().set_active(false);
    // Added after the startup has run and with effects on, so the check below is what would start
    // this source if its object were active.
    s.sound->PlaneAudioSources.emplace_back(&other);
    s.sound->PlaneSoundCheck();
    EXPECT_FALSE(other.is_playing());
}

TEST(PlaySound, PlayEffectLoopsTheSourcesClipOrPlaysAClipOnce) {
    SoundWorld s;
    AudioSource& src = s.w.make("Effect").add_component<AudioSource>();
    // Each call uses a different volume, so the records show which call made which play. The
    // second leaves no record, as the source has no clip yet; that is why its own clip is assigned
    // only after it.
    PlaySound::PlayEffect(&src, s.sound->brake, 0.5f, false);  // the given clip once
    PlaySound::PlayEffect(&src, nullptr, 0.4f, false);         // neither: nothing
    src.clip = clip("sounds/own.wav");
    PlaySound::PlayOneShot(&src, nullptr, 0.3f, false);    // the source's own clip once
    // When looping, the given brake clip is ignored in favour of the source's own, hence own.wav
    // at volume 1 in the expected list.
    PlaySound::PlayEffect(&src, s.sound->brake, 1, true);  // loop: the source's own clip
    std::vector<std::pair<std::string, float>> got;
    for (auto& p : s.rec->plays())
        if (p.source == "/Effect") got.emplace_back(p.clip, p.volume);
    const std::vector<std::pair<std::string, float>> want = {
        {"sounds/brake.wav", 0.5f}, {"sounds/own.wav", 0.3f}, {"sounds/own.wav", 1.0f}};
    EXPECT_EQ(got, want);
    // The last call loops, so the source is still playing after the one-shot plays.
    EXPECT_TRUE(src.is_playing());
}

}  // namespace
}  // namespace td::testing
