// The ambient animators as a scene runs them: spinners, fixed-step movers, the shadow swap, the
// blinking sprite and the engine start sound.
#include <gtest/gtest.h>

#include "game/ambience/RotateProperller.h"
#include "game/ambience/Rotate_propeller_new.h"
#include "game/ambience/Translate.h"
#include "game/ambience/blink.h"
#include "game/ambience/engine_startSound.h"
#include "game/ambience/rotate_me.h"
#include "game/ambience/shadow_check.h"
#include "game/audio/MyAudioSettings.h"
#include "platform/render/SceneComponents.h"
#include "tests/game/ambience/PropWorld.h"
#include "tests/support/ExpectNear.h"

namespace td::testing {
namespace {

float angle_to(const Object& o, Quat q) {
    return angle_between(o.local_rotation(), q);
}

TEST(Rotate_propeller_new, TheFirstSetAxisWins) {
    struct Case {
        bool x, y, z;
        Vec3 axis;
    };
    // The first two cases set two flags to force a choice: x with z must give x, and y with z must
    // give y. The order is therefore x, then y, then z.
    const Case cases[] = {
        {true, false, true, Vec3::right()},
        {false, true, true, Vec3::up()},
        {false, false, true, Vec3::forward()},
    };
    for (const Case& c : cases) {
        PropWorld p;
        Object& o = p.make("Propeller");
        p.add<Rotate_propeller_new>(o, [&](Rotate_propeller_new& r) {
            r.speed_Rot = 10;
            r.x = c.x, r.y = c.y, r.z = c.z;
        });
        // The speed counts degrees per frame: 3 frames at 10 make the 30 degrees expected below.
        p.step(3);
        EXPECT_LT(angle_to(o, Quat::angle_axis(30, c.axis)), 0.01f) << c.x << c.y << c.z;
    }
    PropWorld p;
    // With a speed but no axis the rotation must stay exactly at identity, so this compares for
    // equality and allows no tolerance.
    Object& still = p.make("NoAxis");
    p.add<Rotate_propeller_new>(still, [](Rotate_propeller_new& r) { r.speed_Rot = 10; });
    p.step(3);
    EXPECT_EQ(still.local_rotation(), Quat::identity());
}

// Both spinners stop while a crash is saved and spin again once a new scene's spinner starts.
TEST(Propellers, StopWhileFailedAndSpinAgainAtTheNextStart) {
    PropWorld p;
    // Saved before the spinners are added, so that there is something for their start to clear in
    // the first step.
    p.prefs().set_int("Failed", 1);
    Object& a = p.make("A");
    Object& b = p.make("B");
    p.add<RotateProperller>(a, [](RotateProperller& r) { r.speed = 5; });
    p.add<Rotate_propeller_new>(b, [](Rotate_propeller_new& r) {
        r.speed_Rot = 5;
        r.z = true;
    });
    p.step();
    EXPECT_EQ(p.prefs().get_int("Failed"), 0);  // their start cleared it
    EXPECT_GT(angle_to(a, Quat::identity()), 4.9f);

    // Both spinners have already started, so nothing clears the flag this time and they must hold
    // their rotation through the ten frames.
    p.prefs().set_int("Failed", 1);  // the airplane crashes
    const Quat ra = a.local_rotation(), rb = b.local_rotation();
    p.step(10);
    EXPECT_EQ(a.local_rotation(), ra);
    EXPECT_EQ(b.local_rotation(), rb);

    // The next mission's spinner starts.
    p.add<RotateProperller>(p.make("Next"), [](RotateProperller& r) { r.speed = 5; });
    // This single step has to do two things: the new spinner's start clears the flag, and the two
    // older spinners turn 5 degrees in the same frame. If the flag were cleared after their
    // update, the 4.9 checks would fail.
    p.step();
    EXPECT_EQ(p.prefs().get_int("Failed"), 0);
    EXPECT_GT(angle_to(a, ra), 4.9f);
    EXPECT_GT(angle_to(b, rb), 4.9f);
}

// Their amounts are per frame, so the same tenth of a second at twice the frame rate goes twice
// as far.
TEST(FixedStepMovers, GoTwiceAsFarPerSecondAtTwiceTheFrameRate) {
    for (int rate : {60, 120}) {
        PropWorld p;
        Object& spinner = p.make("Spinner");
        p.add<rotate_me>(spinner);
        Object& turner = p.make("Turner");
        p.add<Translate>(turner, [](Translate& t) { t.RotationSpeedY = 90.0f / 12; });
        Object& mover = p.make("Mover");
        p.add<Translate>(mover, [](Translate& t) { t.TranslationSpeedZ = 0.1f; });
        // A tenth of a second is 6 frames at 60 and 12 at 120, so k is 1 or 2. The spinner's 5
        // degrees a frame give -30 or -60, the turner's 7.5 give 45 or 90, and the mover's 0.1
        // gives 0.6 or 1.2.
        const int frames = rate / 10;
        p.step(frames, 1.0f / float(rate));
        const float k = float(rate) / 60;
        EXPECT_LT(angle_to(spinner, Quat::angle_axis(-30 * k, Vec3::forward())), 0.01f) << rate;
        EXPECT_LT(angle_to(turner, Quat::angle_axis(45 * k, Vec3::up())), 0.01f) << rate;
        EXPECT_NEAR(mover.position().z, 0.6f * k, 1e-4f) << rate;
    }
}

TEST(shadow_check, ShowsThePlaceholderFirstEachTimeItsObjectIsShown) {
    PropWorld p;
    Object& plane = p.make("Plane");
    Object& real = p.w.make(plane, "Shadow");
    Object& placeholder = p.w.make(plane, "Placeholder");
    p.add<shadow_check>(plane, [&](shadow_check& s) {
        s.shadow = &real;
        s.shadow31 = &placeholder;
    });
    p.step();
    EXPECT_FALSE(real.active_self());
    EXPECT_TRUE(placeholder.active_self());
    p.step(30);  // past the 0.4 s delay
    EXPECT_TRUE(real.active_self());
    EXPECT_FALSE(placeholder.active_self());

    plane.set_active(false);
    // No frame runs between hiding the plane and this check, so the result cannot depend on a
    // later update.
    EXPECT_FALSE(real.active_self());
    // Showing the plane starts the delay over. The placeholder must be back before a frame runs,
    // and the real shadow returns between 12 frames (0.2 s) and 30 frames (0.5 s) from here.
    plane.set_active(true);
    EXPECT_TRUE(placeholder.active_self());
    p.step(12);  // 0.2 s: not yet
    EXPECT_FALSE(real.active_self());
    p.step(18);
    EXPECT_TRUE(real.active_self());
    EXPECT_FALSE(placeholder.active_self());
}

TEST(blink, FlipsItsSpriteEveryQuarterSecondOnlyWhileShown) {
    PropWorld p;
    Object& holder = p.make("Holder");
    Object& light = p.w.make(holder, "Light");
    auto& sprite = light.add_component<SpriteRenderer>();
    p.add<blink>(light);
    // Every 0.27 s from the start.
    p.step(14);  // 0.23 s
    EXPECT_TRUE(sprite.is_enabled());
    p.step(6);  // 0.33 s
    EXPECT_FALSE(sprite.is_enabled());
    p.step(20);  // 0.67 s
    EXPECT_TRUE(sprite.is_enabled());

    holder.set_active(false);  // the call keeps running and changes nothing
    p.step(40);
    EXPECT_TRUE(sprite.is_enabled());
    holder.set_active(true);
    // This ends at frame 92, or 1.53 s, past the flip due at 1.35 s (5 x 0.27). Only 0.2 s have
    // passed since the holder was shown, so a timer restarted by showing it would not have flipped
    // yet.
    p.step(12);
    EXPECT_FALSE(sprite.is_enabled());
}

TEST(engine_startSound, PlaysAtStartOnlyWithSoundEffectsOn) {
    struct Case {
        const char* name;
        int sfx;  // -1: never saved
        bool plays;
    };
    const Case cases[] = {
        {"first run", -1, true}, {"on", 1, true}, {"off", 0, false}, {"not 1", 2, false}};
    for (const Case& c : cases) {
        PropWorld p;
        // With -1 the key stays unwritten, which keeps a first run distinct from a saved 0.
        if (c.sfx >= 0) p.prefs().set_int("SFX", c.sfx);
        p.make("AudioSettings").add_component<MyAudioSettings>();  // loads the saved switch
        Object& o = p.make("EngineStart");
        o.add_component<AudioSource>();
        std::string err;
        auto clip = p.w.assets.get<AudioClip>("sounds/engine_start.wav", &err);
        ASSERT_TRUE(clip) << err;
        p.add<engine_startSound>(o, [&](engine_startSound& e) { e.engine_startsound = clip; });
        p.step();
        MyAudioSettings::soundEffects = 1;  // turning them on later starts nothing
        p.step(5);
        EXPECT_EQ(p.audio->plays().size(), c.plays ? 1u : 0u) << c.name;
        // EXPECT_EQ does not end the test on a mismatch, so the index below needs its own guard
        // against an empty list.
        if (c.plays && !p.audio->plays().empty()) {
            EXPECT_EQ(p.audio->plays()[0].clip, "sounds/engine_start.wav");
        }
    }
}

}  // namespace
}  // namespace td::testing
