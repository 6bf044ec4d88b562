#include "game/register.h"

#include "game/ads/register.h"
#include "game/ambience/register.h"
#include "game/audio/register.h"
#include "game/cameras/register.h"
#include "game/flight/register.h"
#include "game/mission/register.h"
#include "game/state/register.h"
#include "game/store/register.h"
#include "platform/core/Registry.h"

namespace td {

void register_game(Registry& r) {
    register_state(r);
    register_sound(r);
    register_ads(r);
    register_store(r);
    register_flight(r);
    register_mission(r);
    register_cameras(r);
    register_ambience(r);
}

}  // namespace td
