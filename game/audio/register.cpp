/*
 * Registers the two sound behaviours by name, so the registry can refer to them.
 */
#include "game/audio/register.h"

#include "game/audio/MyAudioSettings.h"
#include "game/audio/PlaySound.h"
#include "platform/core/Registry.h"

namespace td {

void register_sound(Registry& r) {
    r.add<PlaySound>("PlaySound");
    r.add<MyAudioSettings>("MyAudioSettings");
}

}  // namespace td
