// The two sound switches: read from the saved profile when a settings object is created, and
// saved (to storage at once) by the toggles.
#include <gtest/gtest.h>

#include "game/audio/MyAudioSettings.h"
#include "game/register.h"
#include "game/state/Profile.h"
#include "platform/audio/Audio.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

struct AudioWorld {
    TestWorld w;
    Audio* audio = nullptr;
    AudioWorld() {
        register_game(w.registry);
        w.registry.reset_class_values();
        audio = &w.runtime.add_module(
            std::make_unique<Audio>(std::make_unique<RecordingAudioBackend>()));
    }
    void create() {
        w.make("AudioSettings").add_component<MyAudioSettings>();
        w.step();
    }
};

TEST(AudioSettings, FirstRunHasBothOnAndSavedValuesAreReadAtCreation) {
    struct Case {
        const char* name;
        int sfx, music;  // -1: not saved
    };
    const Case cases[] = {{"nothing saved", -1, -1},
                          {"effects off", 0, -1},
                          {"music off", -1, 0},
                          {"both off", 0, 0},
                          {"an odd value", 7, 1}};
    for (const Case& c : cases) {
        AudioWorld a;
        if (c.sfx >= 0) a.w.prefs->set_int(profile::kSfx, c.sfx);
        if (c.music >= 0) a.w.prefs->set_int(profile::kBackgroundSound, c.music);
        a.create();
        EXPECT_EQ(MyAudioSettings::soundEffects, c.sfx >= 0 ? c.sfx : 1) << c.name;
        EXPECT_EQ(MyAudioSettings::background, c.music >= 0 ? c.music : 1) << c.name;
        EXPECT_EQ(a.audio->listener_volume(), 1) << c.name;
    }
}

TEST(AudioSettings, TogglesSaveTheFlippedSwitchAtOnce) {
    AudioWorld a;
    a.create();
    EXPECT_EQ(MyAudioSettings::ToggleSaveSoundEffectsSettings(*a.w.prefs), 0);
    EXPECT_EQ(a.w.prefs->get_int(profile::kSfx), 0);
    EXPECT_FALSE(a.w.prefs->dirty()) << "written to storage at once";
    EXPECT_EQ(MyAudioSettings::ToggleSaveBackgroundSoundSettings(*a.w.prefs), 0);
    EXPECT_EQ(a.w.prefs->get_int(profile::kBackgroundSound), 0);
    EXPECT_FALSE(a.w.prefs->dirty());
    // The class-wide value is the caller's to set; toggling again from it flips back.
    MyAudioSettings::soundEffects = 0;
    EXPECT_EQ(MyAudioSettings::ToggleSaveSoundEffectsSettings(*a.w.prefs), 1);
}

}  // namespace
}  // namespace td::testing
