/*
 * Adds nothing to the registry; register_game still calls it first.
 */
#include "game/state/register.h"

#include "platform/core/Registry.h"

namespace td {

void register_state(Registry&) {}

}  // namespace td
