#include "game/ambience/segal_mov.h"

#include "game/state/Choices.h"
#include "game/state/Profile.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Vec.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {

constexpr float kSpeed = 5;  // units per second

}  // namespace

void segal_mov::describe(ClassBuilder<segal_mov>& c) {
    c.field("target_obj", &segal_mov::target_obj);
    c.state("target", &segal_mov::target);
    c.state("mov", &segal_mov::mov);
}

void segal_mov::started() {
    // An airplane the list holds no entry for leaves the seagull without a target.
    const int n = chosen_airplane();
    if (n >= 0 && size_t(n) < target_obj.size()) target = target_obj[size_t(n)];
    // Without a target for the chosen airplane there is nowhere to fly.
    mov = runtime().prefs().get_int(profile::kLife) > 0 && target;
}

void segal_mov::frame() {
    if (!mov) return;
    if (!target) return;
    object().set_position(move_towards(object().position(), target->position(), kSpeed * dt()));
}

}  // namespace td
