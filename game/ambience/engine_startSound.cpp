/*
 * Gives the object's own audio source the engine clip and plays it at start.
 */
#include "game/ambience/engine_startSound.h"

#include "game/audio/MyAudioSettings.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace td {

void engine_startSound::describe(ClassBuilder<engine_startSound>& c) {
    c.field("engine_startsound", &engine_startSound::engine_startsound);
}

void engine_startSound::started() {
    source = object().get_component<AudioSource>();
    // Returns before the clip is assigned, so with effects off the source keeps the clip it had.
    if (!source || MyAudioSettings::soundEffects != 1) return;
    source->clip = engine_startsound;
    source->play();
}

}  // namespace td
