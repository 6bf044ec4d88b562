#include "game/register.h"

#include "platform/core/Registry.h"

namespace td {

void register_game(Registry&) {}

}  // namespace td
