#include "game/ambience/register.h"

#include "game/ambience/segal_mov.h"
#include "platform/core/Registry.h"

namespace td {

void register_ambience(Registry& r) {
    r.add<segal_mov>("segal_mov");
}

}  // namespace td
