#include "game/ambience/engine_startSound.h"

#include "game/state/Profile.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {

// The sound-effects switch: on until the player saves it off; only 1 counts as on.
bool sound_effects_on(const Prefs& prefs) {
    return !prefs.has_key(profile::kSfx) || prefs.get_int(profile::kSfx) == 1;
}

}  // namespace

void engine_startSound::describe(ClassBuilder<engine_startSound>& c) {
    c.field("engine_startsound", &engine_startSound::engine_startsound);
}

void engine_startSound::started() {
    source = object().get_component<AudioSource>();
    if (!source || !sound_effects_on(runtime().prefs())) return;
    source->clip = engine_startsound;
    source->play();
}

}  // namespace td
