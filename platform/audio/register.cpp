/*
 * Makes both audio component types known to the registry by name.
 */
#include "platform/audio/register.h"

#include "platform/audio/Audio.h"

namespace td {

void register_audio(Registry& registry) {
    registry.add<AudioSource>("AudioSource");
    registry.add<AudioListener>("AudioListener");
}

}  // namespace td
