#include "game/mission/register.h"

#include "platform/core/Registry.h"

namespace td {

void register_mission(Registry&) {}

}  // namespace td
