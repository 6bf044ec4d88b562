#include "game/ambience/RotateProperller.h"

#include "game/state/PoseWrites.h"
#include "game/state/Profile.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/Prefs.h"

namespace td {

void RotateProperller::describe(ClassBuilder<RotateProperller>& c) {
    c.field("speed", &RotateProperller::speed);
}

void RotateProperller::started() {
    runtime().prefs().set_int(profile::kFailed, 0);
}

void RotateProperller::frame() {
    if (failed(runtime().prefs()) != 0) return;
    // rotate() in its own space, with the step's rotation kept from frame to frame.
    Object& o = object();
    o.set_local_rotation(o.local_rotation() * step({0, 0, speed}));
}

}  // namespace td
