#include "game/frontend/register.h"

#include "game/frontend/Menu_Manager.h"
#include "platform/core/Registry.h"

namespace td {

void register_frontend(Registry& r) {
    r.add<Menu_Manager>("Menu_Manager");
}

}  // namespace td
