#include "game/flight/register.h"

#include "platform/core/Registry.h"

namespace td {

void register_flight(Registry&) {}

}  // namespace td
