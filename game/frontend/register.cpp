/*
 * Adds the front-end behaviours to the caller's registry, each under its class name as text, so
 * renaming a class does not change its registered name.
 */
#include "game/frontend/register.h"

#include "game/frontend/Menu_Manager.h"
#include "game/frontend/ScrollRectSnap.h"
#include "game/frontend/SplashManager.h"
#include "game/frontend/rotateloading.h"
#include "game/frontend/sliderMgr.h"
#include "platform/core/Registry.h"

namespace td {

void register_frontend(Registry& r) {
    r.add<Menu_Manager>("Menu_Manager");
    r.add<SplashManager>("SplashManager");
    r.add<sliderMgr>("sliderMgr");
    r.add<rotateloading>("rotateloading");
    r.add<ScrollRectSnap>("ScrollRectSnap");
}

}  // namespace td
