#include "game/ambience/RotateProperller.h"

#include "game/state/Profile.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {
// Beyond half a turn a frame the spin would read as the other way round.
constexpr double kMaxStep = 180;
}  // namespace

void RotateProperller::describe(ClassBuilder<RotateProperller>& c) {
    c.field("speed", &RotateProperller::speed).range(-kMaxStep, kMaxStep);
}

void RotateProperller::started() {
    runtime().prefs().set_int(profile::kFailed, 0);
}

void RotateProperller::frame() {
    // A crash of the mission's airplane stops it for good.
    if (runtime().prefs().get_int(profile::kFailed) != 0) return;
    object().rotate(Vec3{0, 0, speed});
}

}  // namespace td
