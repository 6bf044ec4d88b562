#include "game/mission/register.h"

#include "game/mission/Game_Manager.h"
#include "game/mission/collisionDetect.h"
#include "game/mission/destroy_this.h"
#include "platform/core/Registry.h"

namespace td {

void register_mission(Registry& r) {
    r.add<Game_Manager>("Game_Manager");
    r.add<collisionDetect>("collisionDetect");
    r.add<ontrigger>("ontrigger");
    r.add<destroy_this>("destroy_this");
}

}  // namespace td
