#pragma once
// The sound manager: the one place through which the game plays its short sounds and switches
// its long-running sources. One per scene that makes sound; the last one created is `instance`.
// Until the sound step gives it its clips and sources, each operation only records its own
// name in `played`, so that callers and tests can already see what would sound.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class PlaySound : public Behaviour {
public:
    // Class-wide values.
    static inline PlaySound* instance = nullptr;
    static inline std::vector<std::string> played;   // names of the named sounds, in call order
    static inline std::vector<float> played_volume;  // the listener volume at each of them

    static void describe(ClassBuilder<PlaySound>& c);
    void created() override;
    void destroyed() override;

    // Named sounds.
    void PlayButtonSound();
    void PlayCrashSound();
    void PlaysplashSound();
    void PlayCollectSound();
    void PlayStarSound();
    void PlayWelldoneSound();
    void PlayFailedSound();
    void PlayCompleteSound();
    void PlayGearInSound();
    void PlayGearOutSound();
    void PlayFollowRouteSound();
    void PlayOutOfRouteSound();
    void PlayPassThroughSound();
    void PlayIncreaseSpeedSound();
    void PlayLandedSuccessfullySound();
    void PlaySlowSpeedSound();
    void PlayBrakeSound();
    void PlayLovely_seaside_Sound();
    void PlayDont_WorrySound();
    void PlayO_myGoshSound();
    void PlayThe_Engine_blownSound();
    void play_Typing_Sound1();

    // Source switches.
    void BgMusicCheck();
    void PlaneSoundCheck();
    void flySoundCheck();
    void PauseBgMusic();
    void flySound_Pause();
    void UpdateValuesFromPrefs();

private:
    void named(const char* name);
};

}  // namespace td
