/*
 * Adds three component types to the registry, each under a text name that matches its class name.
 */
#include "platform/anim/register.h"

#include "platform/anim/Animation.h"
#include "platform/anim/SmoothFollow.h"
#include "platform/anim/SmoothLookAt.h"

namespace td {

void register_anim(Registry& registry) {
    registry.add<Animation>("Animation");
    registry.add<SmoothFollow>("SmoothFollow");
    registry.add<SmoothLookAt>("SmoothLookAt");
}

}  // namespace td
