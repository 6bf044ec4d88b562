/*
 * Gathers the registrations in two layers: register_shipped adds the platform's UI, physics,
 * animation, audio and render classes, then calls register_game for the game's modules. A new game
 * module belongs in register_game, which also brings it into the shipped list.
 */
#include "game/register.h"

#include "game/ads/register.h"
#include "game/ambience/register.h"
#include "game/audio/register.h"
#include "game/cameras/register.h"
#include "game/flight/register.h"
#include "game/frontend/register.h"
#include "game/mission/register.h"
#include "game/state/register.h"
#include "game/store/register.h"
#include "platform/anim/register.h"
#include "platform/audio/register.h"
#include "platform/core/Registry.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/ui/register.h"

namespace td {

void register_game(Registry& r) {
    // This one has an empty body, so it adds no class.
    register_state(r);
    register_sound(r);
    register_ads(r);
    register_store(r);
    register_flight(r);
    register_mission(r);
    register_cameras(r);
    register_frontend(r);
    register_ambience(r);
}

void register_shipped(Registry& r) {
    register_ui(r);
    register_physics(r);
    register_anim(r);
    register_audio(r);
    register_render(r);
    register_game(r);
}

}  // namespace td
