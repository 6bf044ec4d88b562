// The mission manager in a small mission scene built in code (MissionFixture.h).
//
// Sections (marked "// ---- name ----"):
//   life check and start of play           first entries, flags reset, the chosen airplane
//   intros and delayed calls on game time  the seagull intro, the intro camera
//   the throttle hint
//   pass-through sound
//   completion                             rewards by markers, unlocking, the int limit
//   failure                                the banner for each cause
//   pause and the back key                 the pause control, the back key, the fuel offer
//   adverts                                interstitial requests
//   result controls and other handlers     scene changes, continue, the alert
//   registration                           operations and class values by name
#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include "tests/game/mission/MissionFixture.h"

namespace td::testing {
namespace {

// Length of one frame when sixty make a second, the same rate step_seconds uses to turn seconds
// into frames. The timing checks use it as tolerance: 1.5 * kFrame is 0.025 s, so a delayed call
// may land one frame late but not two.
constexpr double kFrame = 1.0 / 60.0;

// ---- life check and start of play ----

TEST(MissionStart, LifeCheckDecidesWhetherPlayStarts) {
    struct Case {
        int level, played, life;
        bool plays;
        int played_after;
    };
    // The rows sit on both sides of each limit: 9999 and 10000 for level 2, 89999 and 90000 for
    // level 9. Where a first entry succeeds, the stored played number becomes the level minus one,
    // so 2 gives 1 and 9 gives 8. The replay row starts with a balance of 0 and leaves its stored
    // 4 alone.
    const Case cases[] = {
        {2, 0, 9999, false, 0},  // first entry, one short of the price
        {2, 0, 10000, true, 1},  // exactly the price: opened, the price is not taken
        {3, 4, 0, true, 4},      // a replay: no check at all
        {9, 7, 89999, false, 7},    {9, 7, 90000, true, 8},
        {1, 0, 1000000, false, 0},  // outside the table: never starts
        {10, 0, 1000000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " played " + std::to_string(c.played) +
                     " life " + std::to_string(c.life));
        MissionWorld m;
        // The profile is filled before the mission is built, so that both the manager's creation
        // and its first frame find these values.
        m.prefs().set_int(profile::kLevelPlayed, c.played);
        m.prefs().set_int(profile::kLife, c.life);
        Game_Manager& gm = m.build([&](Game_Manager& g) { g.current_Level = c.level; });
        m.step();
        EXPECT_EQ(gm.isPlaying, c.plays);
        EXPECT_EQ(m.prefs().get_int(profile::kLevelPlayed), c.played_after);
        EXPECT_EQ(m.prefs().get_int(profile::kLife), c.life);
        // The class value mirrors the saved balance in the refused rows too, while the label below
        // it is written only when play starts and otherwise keeps its empty text.
        EXPECT_EQ(Game_Manager::index, c.life);
        EXPECT_EQ(m.lifeText->text, c.plays ? "CASH: " + std::to_string(c.life) : "");
        // The digit comes from the scene name that the fixture sets, not from current_Level: the
        // rows for levels 3 and 9 still read "2".
        EXPECT_EQ(m.levelText->text, "2") << "the label shows scene Level2's own number";
        // 1.2 s is 72 frames, well past the half second after which the plain intro shows the
        // overlay. A refused mission has therefore had its chance to show the controls by mistake.
        m.step_seconds(1.2);
        // The plain intro shows the controls only when play started.
        EXPECT_EQ(m.gamePlay->active_self(), c.plays);
        EXPECT_EQ(m.joyStick->active_self(), c.plays);
        EXPECT_EQ(m.sounds().count("PlayFollowRouteSound"), c.plays ? 1u : 0u);
    }
}

TEST(MissionStart, FirstSceneEverRunCreatesTheProfileEntries) {
    MissionWorld m;
    m.build();
    EXPECT_EQ(m.prefs().get_int(profile::kLevelPlayed), 0);  // written when created
    m.step();
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 1000000);
    // Level 2 with "level_played" 0 is a first entry, and a million is enough.
    EXPECT_EQ(m.prefs().get_int(profile::kLevelPlayed), 1);
    // Starting a mission creates the life and played entries but leaves the cash entry absent,
    // although the score is read from it.
    EXPECT_FALSE(m.prefs().has_key(profile::kCash));
    // Set-up hides the dialogs and the loading overlay.
    EXPECT_FALSE(m.pauseDialogue->active_self());
    EXPECT_FALSE(m.completeDialogue->active_self());
    EXPECT_FALSE(m.failedDialogue->active_self());
    EXPECT_FALSE(m.loading->active_self());
    EXPECT_TRUE(m.w.runtime.time().never_sleep);
    EXPECT_TRUE(m.fuelAudio->mute);
}

TEST(MissionStart, ResetsTheFlagsOfThePreviousMission) {
    MissionWorld m;
    // These class values outlive a scene, so the leftovers are planted by hand. They must be set
    // after the MissionWorld exists, because its constructor resets all registered class values,
    // and before build, so that the new manager meets them.
    Game_Manager::isPause = Game_Manager::isFailed = Game_Manager::isComplete = true;
    Game_Manager::isLevel_Continue = Game_Manager::end_fuel_once = true;
    Game_Manager::sprite_obj_count = 5;
    Game_Manager::current_Level_unlocked = 7;
    m.w.runtime.time().time_scale = 0.5f;
    m.prefs().set_int(profile::kCash, 4321);
    m.build();
    m.step();
    EXPECT_FALSE(Game_Manager::isPause || Game_Manager::isFailed || Game_Manager::isComplete);
    EXPECT_FALSE(Game_Manager::isLevel_Continue || Game_Manager::end_fuel_once);
    EXPECT_EQ(Game_Manager::sprite_obj_count, 0);
    // The planted 7 falls back to 1, not to 0 like the marker count. The saved unlock level is a
    // separate profile entry.
    EXPECT_EQ(Game_Manager::current_Level_unlocked, 1);
    // The score is not zeroed with the other values: it takes up the saved cash balance.
    EXPECT_EQ(Game_Manager::score, 4321);
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 1);
    EXPECT_EQ(Game_Manager::instance.get(), m.gm);
}

TEST(MissionStart, EnablesOnlyTheSelectedAirplane) {
    MissionWorld m;
    // Set after the fixture's constructor, which puts the choice back to 0, and before build.
    // Every airplane's controller starts disabled, so an enabled one can only be the manager's
    // doing.
    Choices::plane_number = 2;
    Game_Manager& gm = m.build();
    m.step();
    EXPECT_EQ(gm.chosen_player(), m.planes[2]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.planes[size_t(i)]->get_component<HeliController>()->is_enabled(), i == 2);
    // An assertion rather than an expectation, because the next line dereferences the flight and
    // must not run without one.
    ASSERT_TRUE(gm.flight());
    EXPECT_EQ(&gm.flight()->object(), m.planes[2]);
}

TEST(MissionStart, AnAirplaneIndexOutsideTheCatalogueChoosesNothingAndNothingFails) {
    // The fixture has four airplanes, indexes 0 to 3. The values cover below the range, the first
    // index past its end and one further out.
    for (int number : {-1, 4, 7}) {
        SCOPED_TRACE(number);
        MissionWorld m;
        Choices::plane_number = number;
        Game_Manager& gm = m.build([&](Game_Manager& g) {
            g.squareCheckPoint = m.square;  // countScore would measure from the airplane
        });
        m.step();
        EXPECT_FALSE(gm.chosen_player());
        EXPECT_FALSE(gm.flight());
        for (Object* p : m.planes)
            EXPECT_FALSE(p->get_component<HeliController>()->is_enabled());
        // The rest of the set-up still ran and play starts.
        EXPECT_TRUE(gm.isPlaying);
        m.step_seconds(1);
        // Completion is driven without an airplane as well: the marker count and the flag are set
        // by hand, so the result path runs to its dialog with no chosen player.
        Game_Manager::sprite_obj_count = 3;
        Game_Manager::isComplete = true;
        m.step_seconds(1);
        EXPECT_TRUE(m.completeDialogue->active_self());
        EXPECT_EQ(m.manager_errors(), 0);
    }
}

// ---- intros and delayed calls on game time ----

TEST(Intro, DelayedCallsStretchWithTheTimeScaleAndFreezeAtZero) {
    struct Case {
        float scale;
        double shown_after_real;  // real seconds until the overlay shows; < 0: never
    };
    // The overlay is due after half a second of game time. At scale 0.5 that takes a full real
    // second, and at scale 0 game time stands still, so the call never comes.
    for (Case c : {Case{1, 0.5}, Case{0.5f, 1.0}, Case{0, -1}}) {
        SCOPED_TRACE(c.scale);
        MissionWorld m;
        m.build();
        m.step();
        // The scale is changed only after the first step, because starting a mission puts it back
        // to 1 and would wipe out an earlier setting.
        m.w.runtime.time().time_scale = c.scale;
        const double start = m.w.runtime.time().real_time;
        double shown_at = -1;
        // 180 frames are three real seconds, three times the slowest expected delay, so running
        // out of frames counts as never shown. The loop stops at the first frame that shows the
        // overlay, which gives the measured time.
        for (int i = 0; i < 180 && shown_at < 0; ++i) {
            m.step();
            if (m.gamePlay->active_self()) shown_at = m.w.runtime.time().real_time - start;
        }
        if (c.shown_after_real < 0) {
            EXPECT_LT(shown_at, 0);
        } else {
            EXPECT_NEAR(shown_at, c.shown_after_real, 2 * kFrame);
        }
    }
}

TEST(Intro, SeagullMissionShowsTheBirdThenHalvesTime) {
    MissionWorld m;
    // This test needs a main camera with both components that the bird's camera switches off. The
    // fixture builds none, so it is made here and handed over in the configure step.
    Object& cam = m.w.make("MainCamera");
    auto& view = cam.add_component<Camera>();
    auto& follow = cam.add_component<SmoothFollow>();
    m.build([&](Game_Manager& g) {
        g.isSegull_level = true;
        g.main_Camera = &cam;
    });
    m.step();
    EXPECT_EQ(m.w.log.game_lines().back(), "gameplay");
    // With the first step this is 115 frames, about 1.92 s, just before the bird appears. The 12
    // frames that follow bring it to about 2.12 s, so the two checks pin the appearance to roughly
    // two seconds.
    m.step_seconds(1.9);
    EXPECT_FALSE(m.segull->active_self());
    EXPECT_TRUE(view.is_enabled() && follow.is_enabled());
    m.step_seconds(0.2);
    EXPECT_TRUE(m.segull->active_self());
    // The bird's own camera takes over from the main one.
    EXPECT_FALSE(view.is_enabled());
    EXPECT_FALSE(follow.is_enabled());
    EXPECT_FALSE(m.gamePlay->active_self());  // the bird strike brings the controls later
    // Another 138 frames bring the mission to about 4.42 s with time still at full speed, and the
    // 18 after them to about 4.72 s. The slowdown has to fall between these two points.
    m.step_seconds(2.3);
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 1);
    m.step_seconds(0.3);
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 0.5f);
}

// The intro camera's animation ends by handing it from looking at the airplane to following it.
TEST(Intro, TheIntroCameraTurnsFromLookingToFollowing) {
    MissionWorld m;
    Object& intro = m.w.make("IntroCamera");
    auto& look = intro.add_component<SmoothLookAt>();
    auto& follow = intro.add_component<SmoothFollow>();
    // Starts disabled so that the hand-over shows in both directions: looking goes off and
    // following comes on.
    follow.set_enabled(false);
    m.build([&](Game_Manager& g) { g.Camera_Start_anim = &intro; });
    m.step();
    // Called by its registered name, so the test also fails if the operation is renamed or dropped
    // from the registration.
    ASSERT_TRUE(m.w.runtime.call(*m.gm, "came_on"));  // as the animation event calls it
    EXPECT_FALSE(look.is_enabled());
    EXPECT_TRUE(follow.is_enabled());
}

// ---- the throttle hint ----

TEST(ThrottleHint, OpeningTheThrottleEndsTheHintForEveryLaterMission) {
    MissionWorld m;
    m.build([](Game_Manager& g) { g.isDemo_level = true; });
    // The overlay appears at about 0.5 s and its intro clip lasts one second. At 1 s the clip is
    // therefore still running, and at 2 s it has ended and the hint has taken its place.
    m.step_seconds(1);
    EXPECT_TRUE(m.gamePlayAnim->is_playing("game_play"));
    EXPECT_FALSE(m.gamePlayAnim->is_playing("throttle_slide"));  // waits for the intro clip
    m.step_seconds(1);
    EXPECT_TRUE(m.gamePlayAnim->is_playing("throttle_slide"));
    EXPECT_FALSE(m.prefs().has_key(profile::kDemo));
    EXPECT_TRUE(m.handle->active_self());
    // 0.6 is above half, the condition for storing the hint as learned. The 15 frames that follow
    // give the manager time to notice the slider.
    m.throttle->value = 0.6f;
    m.step_seconds(0.25);
    EXPECT_EQ(m.prefs().get_int(profile::kDemo), 1);
    EXPECT_FALSE(m.handle->active_self());
    EXPECT_FALSE(m.hand->active_self());
    EXPECT_FALSE(m.handle->get_component<Image>()->is_enabled());

    // The next mission with the hint, same profile, the throttle still closed: the hint never
    // plays again, and its still picture does not stay on the throttle either.
    m.w.runtime.clear_scene();
    // Clearing the scene also removes the sound manager that the fixture's constructor made. The
    // build function does not make one, so it has to be added again before the second mission.
    m.w.make("PlaySound").add_component<PlaySound>();
    // Building again points m.handle, m.hand and m.gamePlayAnim at the new scene's objects.
    // Pointers taken before the scene was cleared must not be used after it.
    m.build([](Game_Manager& g) { g.isDemo_level = true; });
    m.throttle->value = 0;
    // Three seconds go well beyond the two at which the first mission was already playing the
    // hint, so its absence here is not a matter of timing.
    m.step_seconds(3);
    EXPECT_FALSE(m.gamePlayAnim->is_playing("throttle_slide"));
    EXPECT_FALSE(m.handle->active_self());
    EXPECT_FALSE(m.hand->active_self());
    EXPECT_EQ(m.prefs().get_int(profile::kDemo), 1);
}

// Any move of the throttle dismisses the hint for this mission; only above half for good.
TEST(ThrottleHint, AThrottleAtHalfDismissesItForThisMissionOnly) {
    MissionWorld m;
    m.build([](Game_Manager& g) { g.isDemo_level = true; });
    m.step_seconds(2);
    ASSERT_TRUE(m.gamePlayAnim->is_playing("throttle_slide"));
    // Exactly half lies on the excluded side of the limit: the hint goes away but no entry is
    // written. The test above uses 0.6 for the other side.
    m.throttle->value = 0.5f;
    m.step_seconds(1);
    EXPECT_FALSE(m.prefs().has_key(profile::kDemo));
    EXPECT_FALSE(m.handle->active_self());
    EXPECT_FALSE(m.hand->active_self());
    EXPECT_FALSE(m.gamePlayAnim->is_playing("throttle_slide"));
    // The next mission shows it again.
    MissionWorld next;
    next.build([](Game_Manager& g) { g.isDemo_level = true; });
    next.step_seconds(2);
    EXPECT_TRUE(next.handle->active_self());
    EXPECT_TRUE(next.gamePlayAnim->is_playing("throttle_slide"));
}

// ---- pass-through sound ----

TEST(PassThrough, PlaysOnceWhenTheAirplaneComesWithin70Units) {
    MissionWorld m;
    m.build([&](Game_Manager& g) { g.squareCheckPoint = m.square; });
    // The square stands at z = 500 and the sound is due within 70 units. From z = 429 the distance
    // is 71, just too far; from 431 it is 69.
    m.planes[0]->set_position({0, 0, 429});  // 71 units away
    m.step_seconds(1);
    EXPECT_EQ(m.sounds().count("PlayPassThroughSound"), 0u);
    m.planes[0]->set_position({0, 0, 431});
    m.step_seconds(1);
    // Now right on the checkpoint and still in range for a whole second. The total must stay at
    // one, which shows that the sound is tied to the first approach and not to each frame or each
    // check in range.
    m.planes[0]->set_position({0, 0, 500});
    m.step_seconds(1);
    EXPECT_EQ(m.sounds().count("PlayPassThroughSound"), 1u);
}

// ---- completion ----

TEST(Completion, RewardByMarkersCollected) {
    struct Case {
        int markers;
        int cash;
        int stars;
        std::vector<double> star_sounds;  // after the completion frame
        int life;
        std::string life_text;
    };
    // The rows cover every marker count from 0 to 4, then both ends of the open ranges. Counts
    // from 4 up to 7 pay the same top reward, while 8 is the first count that pays nothing. Life
    // is added only from three markers on. The stars and their sounds go together: two markers
    // light two stars, heard 0.1 s and 0.4 s after completion.
    const Case cases[] = {
        {0, 5000, 1, {0.1}, 0, "0"},
        {1, 7000, 1, {0.1}, 0, "0"},
        {2, 9000, 2, {0.1, 0.4}, 0, "0"},
        {3, 13000, 2, {0.1, 0.4}, 10000, "10000"},
        {4, 15000, 3, {0.1, 0.5, 0.7}, 20000, "20000"},
        {7, 15000, 3, {0.1, 0.5, 0.7}, 20000, "20000"},
        {8, 0, 0, {}, 0, "-"},  // nothing, and the life label keeps the scene's text
        {20, 0, 0, {}, 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("markers " + std::to_string(c.markers));
        MissionWorld m;
        m.prefs().set_int(profile::kCash, 2000);
        m.prefs().set_int(profile::kLife, 50000);
        // With 4 stored as played, level 3 is a replay, so the life check is skipped and the
        // stored number stays as it is.
        m.prefs().set_int(profile::kLevelPlayed, 4);
        m.build([](Game_Manager& g) { g.current_Level = 3; });
        m.step_seconds(1);
        // Set after play has started, because the start of a mission puts the marker count back to
        // 0.
        Game_Manager::sprite_obj_count = c.markers;
        Game_Manager::isComplete = true;
        m.step();
        // Game time of the frame that handled the completion. The delays of the star and well-done
        // sounds are measured from here.
        const double done = m.now();
        // Long enough for the last delayed call, the well-done sound at 0.96 s, and for a repeated
        // sound to show up in the counts.
        m.step_seconds(1.5);

        EXPECT_TRUE(m.completeDialogue->active_self());
        EXPECT_FALSE(m.gamePlay->active_self());
        EXPECT_FALSE(m.joyStick->active_self());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m.stars[size_t(i)]->active_self(), i < c.stars) << i;
        auto times = m.sounds().times("PlayStarSound");
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(times.size(), c.star_sounds.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - done, c.star_sounds[i], 1.5 * kFrame) << i;
        // The label shows what this mission earned, while the profile holds the new total. With no
        // markers the label reads 5000 and the saved cash is 2000 + 5000 = 7000.
        EXPECT_EQ(m.cashEarned->text, std::to_string(c.cash));
        EXPECT_EQ(m.lifeCash->text, c.life_text);
        // Saved whatever the reward.
        EXPECT_EQ(m.prefs().get_int(profile::kCash), 2000 + c.cash);
        EXPECT_EQ(m.prefs().get_int(profile::kLife), 50000 + c.life);
        // Completing the mission unlocks the level even in the rows that pay nothing.
        EXPECT_EQ(m.prefs().get_int(profile::kLevelUnlocked), 3);
        EXPECT_EQ(Game_Manager::current_Level_unlocked, 3);
        EXPECT_EQ(m.sounds().count("PlayCompleteSound"), 1u);
        ASSERT_EQ(m.sounds().count("PlayWelldoneSound"), 1u);
        EXPECT_NEAR(m.sounds().times("PlayWelldoneSound")[0] - done, 0.96, 1.5 * kFrame);
        EXPECT_EQ(m.w.log.game_lines().back(), "LEVEL COMPLETED!");
    }
}

TEST(Completion, RunsOnceAndRestoresTimeScale) {
    MissionWorld m;
    m.build();
    m.step_seconds(1);
    // Completion may arrive while the game runs in slow motion, as after the seagull intro. The
    // delayed sounds run on game time, so a scale left at 0.5 would double their real delay.
    m.w.runtime.time().time_scale = 0.5f;
    Game_Manager::isComplete = true;
    m.step();
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 1);
    m.step_seconds(2);
    EXPECT_EQ(m.sounds().count("PlayCompleteSound"), 1u);
    EXPECT_EQ(m.sounds().count("PlayWelldoneSound"), 1u);
}

TEST(Completion, NeverLowersTheUnlockedLevel) {
    struct Case {
        int saved, level, after;
    };
    // The saved value becomes the larger of the stored and the completed level: 5 stays 5 after
    // level 3, and 2 rises to 3.
    for (Case c : {Case{5, 3, 5}, Case{2, 3, 3}, Case{3, 3, 3}}) {
        SCOPED_TRACE(c.saved);
        MissionWorld m;
        m.prefs().set_int(profile::kLevelUnlocked, c.saved);
        // Level 3 counts as a replay with 8 stored, so no row depends on the life balance.
        m.prefs().set_int(profile::kLevelPlayed, 8);
        m.build([&](Game_Manager& g) { g.current_Level = c.level; });
        m.step();
        Game_Manager::isComplete = true;
        m.step();
        EXPECT_EQ(m.prefs().get_int(profile::kLevelUnlocked), c.after);
        // Unlike the saved entry, the class value takes the level just completed: with 5 saved and
        // level 3 finished it is 3.
        EXPECT_EQ(Game_Manager::current_Level_unlocked, c.level);
    }
}

TEST(Completion, BalancesStopAtTheIntLimit) {
    MissionWorld m;
    // Both balances start 100 below the limit, and four markers add 15000 cash and 20000 life. A
    // plain int addition would overflow, which is undefined behaviour in C++, so the sums have to
    // stop at INT_MAX.
    m.prefs().set_int(profile::kCash, INT_MAX - 100);
    m.prefs().set_int(profile::kLife, INT_MAX - 100);
    m.build();
    m.step();
    Game_Manager::sprite_obj_count = 4;
    Game_Manager::isComplete = true;
    m.step();
    EXPECT_EQ(m.prefs().get_int(profile::kCash), INT_MAX);
    EXPECT_EQ(m.prefs().get_int(profile::kLife), INT_MAX);
    EXPECT_EQ(Game_Manager::score, INT_MAX);
}

TEST(Completion, RingSlalomNeedsFiveMarkerEntries) {
    for (int entries : {4, 5}) {
        SCOPED_TRACE(entries);
        MissionWorld m;
        // The scene number and current_Level differ for this mission, 7 against 8, and the test
        // sets both. Stored progress of 8 makes it a replay, so the life check does not stand in
        // the way.
        m.w.runtime.scene_name = "Level7";
        m.prefs().set_int(profile::kLevelPlayed, 8);
        m.build([](Game_Manager& g) { g.current_Level = 8; });
        m.step();
        destroy_this::CheckPoint_counter = entries;
        Game_Manager::isComplete = true;
        m.step();
        // Four entries turn the completion into a failure even though isComplete was raised. Only
        // the failed dialog opens then, and the unlock level stays unsaved and reads as 0.
        const bool completes = entries >= 5;
        EXPECT_EQ(m.completeDialogue->active_self(), completes);
        EXPECT_EQ(m.failedDialogue->active_self(), !completes);
        EXPECT_EQ(m.prefs().get_int(profile::kLevelUnlocked), completes ? 8 : 0);
    }
}

// The first outcome decides and the second is ignored (its flag taken back); raised in the
// same frame, the crash wins. No run ends both complete and failed.
TEST(Results, TheFirstOutcomeDecidesAndNoRunEndsBoth) {
    struct Case {
        const char* what;
        bool complete_first, failed_first, same_frame;
        bool shows_complete;
    };
    const Case cases[] = {
        {"landed, then crashed", true, false, false, true},
        {"crashed, then landed", false, true, false, false},
        {"both in one frame", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionWorld m;
        m.build();
        m.step_seconds(1);
        if (c.same_frame) Game_Manager::isComplete = Game_Manager::isFailed = true;
        if (c.complete_first) Game_Manager::isComplete = true;
        if (c.failed_first) Game_Manager::isFailed = true;
        // This frame lets the manager act on the first flag before the second is raised. Without
        // it the first two cases would be the same as the third.
        m.step();
        if (c.complete_first) Game_Manager::isFailed = true;
        if (c.failed_first) Game_Manager::isComplete = true;
        m.step_seconds(1);
        EXPECT_EQ(m.completeDialogue->active_self(), c.shows_complete);
        EXPECT_EQ(m.failedDialogue->active_self(), !c.shows_complete);
        EXPECT_EQ(m.sounds().count("PlayCompleteSound"), c.shows_complete ? 1u : 0u);
        EXPECT_EQ(m.sounds().count("PlayFailedSound"), c.shows_complete ? 0u : 1u);
        // At most one flag is left standing, so other code that reads them cannot see a mission
        // that both succeeded and failed.
        EXPECT_FALSE(Game_Manager::isComplete && Game_Manager::isFailed);
        // Nothing else in these runs writes the unlock entry, so its presence shows whether
        // completion saved anything, even for an instant.
        EXPECT_EQ(m.prefs().has_key(profile::kLevelUnlocked), c.shows_complete);
    }
}

// ---- failure ----

TEST(Failure, BannerFitsTheCause) {
    struct Case {
        const char* what;
        bool water, environment;
        int checkpoints, fuel;
        bool time_over;
        bool wrong_landing, fuel_end;
    };
    // A fuel index of 0 still counts as fuel left; -1 is spent. Five checkpoints are too few and
    // six are enough. The fuel banner takes precedence over a water crash when the tank is empty,
    // and an expired clock suppresses it. The last two rows show the failed dialog with neither
    // banner.
    const Case cases[] = {
        {"water crash with fuel left", true, false, 6, 3, false, true, false},
        {"scenery crash with fuel left", false, true, 6, 0, false, true, false},
        {"few checkpoints entered", false, false, 5, -1, false, true, false},
        {"fuel spent after the route", false, false, 6, -1, false, false, true},
        {"water crash on an empty tank", true, false, 6, -1, false, false, true},
        {"fuel spent but the clock ran out", false, false, 6, -1, true, false, false},
        {"neither", false, false, 6, 4, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionWorld m;
        m.build([&](Game_Manager& g) { g.fuel_index = c.fuel; });
        m.step_seconds(1);
        // The causes are class values set by hand, in place of a real crash or flight. They are
        // all in place before isFailed is raised, because the banner is chosen in the frame that
        // handles the failure.
        collisionDetect::isWaterDetected = c.water;
        collisionDetect::environment_collision = c.environment;
        destroy_this::CheckPoint_counter = c.checkpoints;
        plane_activator::is_missionTimeOver = c.time_over;
        Game_Manager::isFailed = true;
        m.step();
        EXPECT_TRUE(m.failedDialogue->active_self());
        EXPECT_FALSE(m.gamePlay->active_self());
        EXPECT_FALSE(m.joyStick->active_self());
        EXPECT_EQ(m.wrongLanding->active_self(), c.wrong_landing);
        EXPECT_EQ(m.fuelEnd->active_self(), c.fuel_end);
        EXPECT_EQ(m.w.log.contains("LevelFailed with wrong landing"), c.wrong_landing);
        // Sixty more frames with the failed dialog open; a sound started again in a later frame
        // would raise the count above one.
        m.step_seconds(1);
        EXPECT_EQ(m.sounds().count("PlayFailedSound"), 1u);  // once per mission
    }
}

TEST(Failure, AnUnsetWrongLandingBannerIsSkipped) {
    MissionWorld m;
    // The configure step runs after the fixture has wired the banner, so this takes it away again.
    m.build([](Game_Manager& g) { g.Wrong_Landing = nullptr; });
    m.step();
    Game_Manager::isFailed = true;
    m.step();
    EXPECT_TRUE(m.failedDialogue->active_self());
    // The log line belongs to showing the banner, so it is absent along with it, while the failed
    // dialog still opens.
    EXPECT_FALSE(m.w.log.contains("LevelFailed with wrong landing"));
    EXPECT_EQ(m.manager_errors(), 0);
}

// ---- pause and the back key ----

TEST(Pause, SecondPressOfThePauseControlOnlyClearsTheFlag) {
    MissionWorld m;
    Game_Manager& gm = m.build();
    m.step_seconds(1);
    // The handlers take effect at once: no frame is stepped between the calls and the checks in
    // this test.
    gm.onPauseClick();
    EXPECT_TRUE(Game_Manager::isPause);
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 0);
    EXPECT_TRUE(m.pauseDialogue->active_self());
    EXPECT_FALSE(m.gamePlay->active_self());
    EXPECT_FALSE(m.joyStick->active_self());
    EXPECT_FLOAT_EQ(m.audio->listener_volume(), 0);
    // The second press does not resume: time stays frozen and the dialog stays open although
    // isPause is already false. Code that needs to know whether the game runs cannot rely on the
    // flag alone here.
    gm.onPauseClick();
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 0);
    EXPECT_TRUE(m.pauseDialogue->active_self());
    // The resume control undoes the whole pause, and it does so even though the flag was cleared
    // before.
    gm.onResumeClick();
    EXPECT_FLOAT_EQ(m.audio->listener_volume(), 1);
    EXPECT_TRUE(m.gamePlayAnim->is_playing("game_play"));
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 1);
    EXPECT_FALSE(m.pauseDialogue->active_self());
    EXPECT_TRUE(m.gamePlay->active_self());
    EXPECT_TRUE(m.joyStick->active_self());
}

TEST(Pause, BackKeyTogglesPauseButNotOnAResultOrTheCountdown) {
    MissionWorld m;
    m.build();
    m.step_seconds(1);
    m.back_key();
    EXPECT_TRUE(Game_Manager::isPause);
    EXPECT_TRUE(m.pauseDialogue->active_self());
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 0);
    // Unlike a second press of the pause control, the second back key resumes fully: the dialog
    // closes and time runs again.
    m.back_key();
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FALSE(m.pauseDialogue->active_self());
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 1);

    // The countdown is simulated by showing its object. It is hidden again below, so that the last
    // part tests the result dialog alone.
    m.fuelCounter->set_active(true);
    m.back_key();
    EXPECT_FALSE(Game_Manager::isPause);
    m.fuelCounter->set_active(false);

    Game_Manager::isFailed = true;
    m.step();
    m.back_key();
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FALSE(m.pauseDialogue->active_self());
}

TEST(Pause, BackKeyDuringTheFuelOfferDeclinesIt) {
    MissionWorld m;
    m.build();
    m.step_seconds(1);
    // The state of an open fuel offer, set by hand: the flag is raised and the alert is showing.
    Game_Manager::end_fuel_once = true;
    m.alertFuel->set_active(true);
    m.back_key();
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FALSE(m.pauseDialogue->active_self());
    EXPECT_FALSE(m.alertFuel->active_self());
    EXPECT_TRUE(m.fuelCounter->active_self());
    EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 1);
    // Declining starts the countdown, and end_fuel_once falls about two seconds later. The checks
    // after 1.9 s and after a further 0.2 s enclose that moment.
    m.step_seconds(1.9);
    EXPECT_TRUE(Game_Manager::end_fuel_once);
    m.step_seconds(0.2);
    EXPECT_FALSE(Game_Manager::end_fuel_once);
}

// ---- adverts ----

TEST(Adverts, ANewInterstitialRequestDropsTheOneStillLoading) {
    MissionWorld m;
    m.network->loads_after("", 3);
    m.network->set_close_after_seconds(0);
    Game_Manager& gm = m.build();
    m.step_seconds(1);
    gm.onPauseClick();  // asks for one...
    // A frame passes between the two presses, so they reach the adverts as separate requests.
    m.step();
    gm.onPauseClick();  // ...and the second press for another before the first loaded
    m.step(5);
    EXPECT_EQ(m.network->requests().size(), 2u);
    ASSERT_NE(m.ads->card(), nullptr);
    m.step();
    // Only one card may come of the two requests. Once it is closed, five more frames must bring
    // no other.
    ASSERT_TRUE(m.ads->close());
    m.step(5);
    EXPECT_EQ(m.ads->card(), nullptr);  // the first one never shows
}

TEST(Adverts, CompletionAndFailureAskForAnInterstitial) {
    // Both outcomes share one body. The conditional below yields a reference to one of the two
    // flags, so the assignment raises exactly the chosen one.
    for (bool complete : {true, false}) {
        MissionWorld m;
        m.build();
        m.step_seconds(1);
        (complete ? Game_Manager::isComplete : Game_Manager::isFailed) = true;
        m.step(5);
        EXPECT_EQ(m.network->requests().size(), 1u) << complete;
        EXPECT_NE(m.ads->card(), nullptr) << complete;
    }
}

// ---- result controls and other handlers ----

TEST(ResultControls, SceneChangesAndTheContinueFlag) {
    struct Case {
        const char* op;
        bool level_continue;
        SceneRequest expected;
    };
    // A scene asked for by name carries index -1, and one asked for by index has an empty name.
    // Restart expects 3, the scene index that the fixture sets, so it reloads the running scene.
    // Two of the three ways to the menu raise the continue flag, and onNextClick does not.
    const Case cases[] = {
        {"Continue", true, {"Menu", -1}},
        {"onMenuClick", true, {"Menu", -1}},
        {"onNextClick", false, {"Menu", -1}},
        {"onRestartClick", false, {"", 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        MissionWorld m;
        Game_Manager& gm = m.build();
        m.step_seconds(1);
        // Pausing first freezes time, so the scale of 1 checked below shows that each control
        // restores it before the scene changes.
        gm.onPauseClick();
        ASSERT_TRUE(m.w.runtime.call(gm, c.op));
        m.step();
        EXPECT_FLOAT_EQ(m.w.runtime.time().time_scale, 1);
        EXPECT_TRUE(m.loading->active_self());
        EXPECT_EQ(Game_Manager::isLevel_Continue, c.level_continue);
        // The fixture records the request and does not load anything, so the old scene's objects
        // are still there to be checked.
        ASSERT_EQ(m.scene_requests.size(), 1u);
        EXPECT_EQ(m.scene_requests[0].name, c.expected.name);
        EXPECT_EQ(m.scene_requests[0].index, c.expected.index);
        // One button sound comes from the pause press and at least one more from the control under
        // test.
        EXPECT_GE(m.sounds().count("PlayButtonSound"), 2u);
    }
}

TEST(OtherHandlers, AlertStopsTheAirplane) {
    MissionWorld m;
    Game_Manager& gm = m.build();
    m.step_seconds(1);
    // Guards the check that follows: without play running, a false isPlaying would prove nothing
    // about the alert.
    ASSERT_TRUE(gm.isPlaying);
    ASSERT_TRUE(m.w.runtime.call(gm, "alert_dialogue"));
    EXPECT_FALSE(gm.isPlaying);
    EXPECT_FALSE(m.gamePlay->active_self());
    EXPECT_FALSE(m.joyStick->active_self());
    EXPECT_EQ(m.w.log.game_lines().back(), "banner on alert");
}

// ---- registration ----

TEST(Registration, OperationsAndClassValuesAreReachableByName) {
    MissionWorld m;
    const ClassInfo* info = m.w.registry.find("Game_Manager");
    ASSERT_NE(info, nullptr);
    // These names are a contract with callers that use strings, as runtime.call does elsewhere in
    // these tests. Renaming a method in C++ without keeping its registered name would break them
    // at run time and not at compile time.
    for (const char* op : {"segull_camera",
                           "time_scale_down",
                           "game_Play_active",
                           "game_Play_Sound",
                           "play_throtle_animation",
                           "countScore",
                           "mission_complete_Reward",
                           "mission_complete_Welldone",
                           "popUpAd",
                           "showAdmob_Banner",
                           "HideAdmobBanner",
                           "onPauseClick",
                           "onResumeClick",
                           "Continue",
                           "onMenuClick",
                           "onNextClick",
                           "onRestartClick",
                           "fbShare",
                           "came_on",
                           "alert_dialogue",
                           "changeFuelImage"})
        EXPECT_NE(info->op(op), nullptr) << op;
    std::vector<std::string> values;
    // Only the names are collected, because the test asks whether each value is registered and not
    // what it holds.
    for (auto& v : info->class_values)
        values.push_back(v.name);
    for (const char* v :
         {"isPause", "isComplete", "isFailed", "isLevel_Continue", "current_Level_unlocked",
          "score", "index", "sprite_obj_count", "end_fuel_once"})
        EXPECT_NE(std::find(values.begin(), values.end(), v), values.end()) << v;
    EXPECT_TRUE(info->instance);
}

}  // namespace
}  // namespace td::testing
