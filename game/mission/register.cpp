/*
 * Enters the mission behaviours into the registry the caller passes in, each class paired with its
 * own name as text.
 */
#include "game/mission/register.h"

#include "game/mission/Altimeter.h"
#include "game/mission/AreaGuide.h"
#include "game/mission/Follow_Checkpoints.h"
#include "game/mission/Fuel_count_down.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/GhostSplits.h"
#include "game/mission/RouteGuide.h"
#include "game/mission/animateArrow.h"
#include "game/mission/collisionDetect.h"
#include "game/mission/destroyThis.h"
#include "game/mission/destroy_this.h"
#include "game/mission/triggerEnterRing.h"
#include "platform/core/Registry.h"

namespace td {

void register_mission(Registry& r) {
    r.add<Game_Manager>("Game_Manager");
    // `CrashDetection`, the base of this class and the next, has no entry: it is abstract and
    // cannot be instantiated.
    r.add<collisionDetect>("collisionDetect");
    r.add<ontrigger>("ontrigger");
    // Differs from `destroyThis` below only in spelling; swapping the two would exchange route
    // markers and effect holders.
    r.add<destroy_this>("destroy_this");
    r.add<Follow_Checkpoints>("Follow_Checkpoints");
    r.add<Fuel_count_down>("Fuel_count_down");
    r.add<triggerEnterRing>("triggerEnterRing");
    r.add<animateArrow>("animateArrow");
    r.add<destroyThis>("destroyThis");
    r.add<RouteGuide>("RouteGuide");
    r.add<AreaGuide>("AreaGuide");
    r.add<Altimeter>("Altimeter");
    r.add<GhostSplits>("GhostSplits");
}

}  // namespace td
