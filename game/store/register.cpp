/*
 * Adds the menu store's behaviour to a registry under the name "Store_Manager".
 */
#include "game/store/register.h"

#include "game/store/Store_Manager.h"
#include "platform/core/Registry.h"

namespace td {

void register_store(Registry& r) {
    r.add<Store_Manager>("Store_Manager");
}

}  // namespace td
