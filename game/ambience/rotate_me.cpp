/*
 * Turns the object by a fixed angle per frame, whatever the frame time.
 */
#include "game/ambience/rotate_me.h"

#include "platform/core/Object.h"

namespace td {

void rotate_me::frame() {
    object().rotate(Vec3{0, 0, -5});
}

}  // namespace td
