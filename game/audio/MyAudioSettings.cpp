/*
 * Moves the music and effects switches between class-wide values and saved preferences. Loading
 * copies saved values in; toggling saves the opposite of the class-wide value.
 */
#include "game/audio/MyAudioSettings.h"

#include "game/state/Profile.h"
#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {

// Subtracting from 1 swaps 0 and 1, so the switch must hold one of those: 2 would save -1.
int toggle_saved(Prefs& prefs, std::string_view key, int current) {
    prefs.set_int(key, 1 - current);
    prefs.flush();
    return prefs.get_int(key);
}

}  // namespace

void MyAudioSettings::describe(ClassBuilder<MyAudioSettings>& c) {
    c.class_value("background", &MyAudioSettings::background, 1);
    c.class_value("soundEffects", &MyAudioSettings::soundEffects, 1);
}

// The listener is silent while the switches are read, so nothing sounds at the old setting.
void MyAudioSettings::created() {
    Audio* audio = runtime().module<Audio>();
    if (audio) audio->set_listener_volume(0);
    load(runtime().prefs());
    if (audio) audio->set_listener_volume(1);
}

void MyAudioSettings::load(const Prefs& prefs) {
    // A missing key keeps the value already held, which may come from an earlier load.
    if (prefs.has_key(profile::kSfx)) soundEffects = prefs.get_int(profile::kSfx);
    if (prefs.has_key(profile::kBackgroundSound))
        background = prefs.get_int(profile::kBackgroundSound);
}

int MyAudioSettings::ToggleSaveSoundEffectsSettings(Prefs& prefs) {
    // A second call before the caller stores the result saves the same value again, because the
    // flip starts from soundEffects.
    return toggle_saved(prefs, profile::kSfx, soundEffects);
}

int MyAudioSettings::ToggleSaveBackgroundSoundSettings(Prefs& prefs) {
    return toggle_saved(prefs, profile::kBackgroundSound, background);
}

}  // namespace td
