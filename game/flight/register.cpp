/*
 * Binds each flight component type to the string the registry knows it by, here the class's own
 * name; a component added to this folder needs its line here to be registered under a name.
 */
#include "game/flight/register.h"

#include "game/flight/Aircraft_Handle.h"
#include "game/flight/HeliController.h"
#include "game/flight/Yoke.h"
#include "game/flight/indictorDir.h"
#include "game/flight/plane_activator.h"
#include "game/flight/rayCast.h"
#include "game/flight/speedometer.h"
#include "platform/core/Registry.h"

namespace td {

void register_flight(Registry& r) {
    r.add<Aircraft_Handle>("Aircraft_Handle");
    r.add<HeliController>("HeliController");
    r.add<rayCast>("rayCast");
    r.add<plane_activator>("plane_activator");
    r.add<Yoke>("Yoke");
    r.add<speedometer>("speedometer");
    r.add<indictorDir>("indictorDir");
}

}  // namespace td
