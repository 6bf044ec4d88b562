// What the mission shows and plays around its numbers: the life each mission's first entry
// needs, the level label, and the resume control's click.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/audio/PlaySound.h"
#include "game/audio/register.h"
#include "tests/game/mission/MissionFixture.h"

namespace td::testing {
namespace {

// Level 5 as an example: 3 is saved as played. With life 29999 the mission does not start and 3
// stays; with 30000 it starts and 4 is saved. The life is the same afterwards in both cases.
TEST(MissionStart, EveryMissionsFirstEntryNeedsItsOwnPrice) {
    struct Case {
        int level, price;
    };
    const Case cases[] = {{2, 10000}, {3, 10000}, {4, 20000}, {5, 30000},
                          {6, 40000}, {7, 50000}, {8, 70000}, {9, 90000}};
    for (const Case& c : cases) {
        // One below the price and exactly the price, so a comparison that is off by one fails.
        for (int life : {c.price - 1, c.price}) {
            SCOPED_TRACE("level " + std::to_string(c.level) + " life " + std::to_string(life));
            MissionWorld m;
            // Saved before the build and the first step, so the manager finds these values when it
            // starts.
            m.prefs().set_int(profile::kLevelPlayed, c.level - 2);  // a first entry
            m.prefs().set_int(profile::kLife, life);
            Game_Manager& gm = m.build([&](Game_Manager& g) { g.current_Level = c.level; });
            m.step();
            const bool enough = life >= c.price;
            EXPECT_EQ(gm.isPlaying, enough);
            EXPECT_EQ(m.prefs().get_int(profile::kLevelPlayed), c.level - 2 + (enough ? 1 : 0));
            EXPECT_EQ(m.prefs().get_int(profile::kLife), life) << "checked, not taken";
        }
    }
}

// The missions' scenes carry `current_Level` 2..9, 9 (the row of the progress tables); the
// label shows the mission's own number.
TEST(MissionStart, LevelLabelShowsTheMissionsOwnNumber) {
    struct Case {
        const char* scene;
        int current_Level;
        const char* label;
    };
    // Level8 and Level9 share current_Level 9, so only the scene name can tell their labels apart.
    // In the fallback rows the label is current_Level as it stands, 4 and not 3.
    const Case cases[] = {
        {"Level1", 2, "1"},
        {"Level2", 3, "2"},
        {"Level5", 6, "5"},
        {"Level8", 9, "8"},
        {"Level9", 9, "9"},
        // A scene not named after a mission falls back on current_Level.
        {"Sandbox", 4, "4"},
        {"Level", 4, "4"},
        {"LevelX", 4, "4"},
        {"Level12345", 4, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        MissionWorld m;
        // Replaces the fixture's "Level2" before the first step, in which the label is written.
        m.w.runtime.scene_name = c.scene;
        Game_Manager& gm = m.build([&](Game_Manager& g) { g.current_Level = c.current_Level; });
        m.step();
        EXPECT_EQ(m.levelText->text, c.label);
        EXPECT_EQ(gm.current_Level, c.current_Level) << "the progress number is untouched";
    }
}

// Uses a bare world whose manager has only its pause dialog, so pausing and resuming must work
// without the other references.
TEST(Pause, ResumeClicksOnceTheListenerIsBackAtFullVolume) {
    TestWorld w;
    register_mission(w.registry);
    register_sound(w.registry);
    w.registry.reset_class_values();
    w.runtime.add_module(std::make_unique<Audio>(std::make_unique<RecordingAudioBackend>()));
    w.make("SoundManager").add_component<PlaySound>();
    Object& dialog = w.make("PauseDialogue");
    Game_Manager& gm = w.make("Game_Manager").add_component<Game_Manager>();
    gm.pauseDialogue = &dialog;
    w.runtime.scene_name = "Level2";
    // Lets the manager and the sound manager start before any click reaches them.
    w.step();

    gm.onPauseClick();
    // If pausing had not muted the listener, the zero volumes expected below would prove nothing
    // about resuming.
    ASSERT_EQ(w.runtime.module<Audio>()->listener_volume(), 0);
    // Both lists are cleared together because they are compared entry by entry; what remains comes
    // from resuming alone.
    PlaySound::played.clear();
    PlaySound::played_volume.clear();
    gm.onResumeClick();
    const std::vector<std::string> names = {"PlaneSoundCheck", "flySoundCheck", "PlayButtonSound"};
    EXPECT_EQ(PlaySound::played, names);
    // The two sound checks are requested while the listener is still at 0 and the click after it
    // is back at 1. Moving the click ahead of the volume change would make the last entry 0.
    EXPECT_EQ(PlaySound::played_volume, (std::vector<float>{0, 0, 1}));
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FALSE(dialog.active_self());
}

}  // namespace
}  // namespace td::testing
