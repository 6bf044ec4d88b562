#include "game/store/register.h"

#include "platform/core/Registry.h"

namespace td {

void register_store(Registry&) {}

}  // namespace td
