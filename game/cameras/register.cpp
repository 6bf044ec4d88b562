#include "game/cameras/register.h"

#include "game/cameras/SmoothFollowPlane.h"
#include "platform/core/Registry.h"

namespace td {

void register_cameras(Registry& r) {
    r.add<SmoothFollowPlane>("SmoothFollowPlane");
}

}  // namespace td
