#include "platform/anim/register.h"

#include "platform/anim/Animation.h"

namespace td {

void register_anim(Registry& registry) {
    registry.add<Animation>("Animation");
}

}  // namespace td
