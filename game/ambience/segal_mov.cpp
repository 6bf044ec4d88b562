#include "game/ambience/segal_mov.h"

#include "game/state/PoseWrites.h"
#include "game/state/Profile.h"
#include "game/store/Store_Manager.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {

constexpr float kSpeed = 5;  // units per second

// Straight toward `to` by at most `step`, stopping on it.
Vec3 step_towards(Vec3 from, Vec3 to, float step) {
    const Vec3 d = to - from;
    const float len = d.length();
    if (len <= step || len == 0) return to;
    return from + d * (step / len);
}

}  // namespace

void segal_mov::describe(ClassBuilder<segal_mov>& c) {
    c.field("target_obj", &segal_mov::target_obj);
    c.state("target", &segal_mov::target);
    c.state("mov", &segal_mov::mov);
}

void segal_mov::started() {
    const int n = Store_Manager::plane_number;
    if (n >= 0 && n <= 6 && size_t(n) < target_obj.size()) target = target_obj[size_t(n)];
    // Without a target for the chosen airplane there is nowhere to fly.
    mov = runtime().prefs().get_int(profile::kLife) > 0 && target;
}

void segal_mov::frame() {
    if (!mov) return;
    const Object* to = target.get();
    if (!to) return;
    object().set_position(step_towards(object().position(), to->position(), kSpeed * dt()));
}

}  // namespace td
