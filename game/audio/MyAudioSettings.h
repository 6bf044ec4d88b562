#pragma once
// The two player switches, music and sound effects, as class-wide values every scene reads
// (1 = on). A MyAudioSettings object loads them from the saved profile when it is created;
// the menu's toggles save them. Absent keys leave both on, so a first run has sound.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Prefs;

class MyAudioSettings : public Behaviour {
public:
    // Class-wide values.
    static inline int background = 1;    // music
    static inline int soundEffects = 1;  // sound effects; also the marker clip's volume

    static void describe(ClassBuilder<MyAudioSettings>& c);
    // Both switches from the saved profile, each only if it is saved.
    static void load(const Prefs& prefs);
    void created() override;

    // Save the flipped switch ("SFX" / "BackgroundSound"), write the profile to storage at
    // once, and return the saved value. The class-wide value follows when the caller sets it.
    static int ToggleSaveSoundEffectsSettings(Prefs& prefs);
    static int ToggleSaveBackgroundSoundSettings(Prefs& prefs);
};

}  // namespace td
