/*
 * Turns an arrow by comparing the airplane's position with each target's facing. frame() keeps the
 * last known position when the airplane is gone and skips missing targets, so with none left the
 * arrow holds its rotation.
 */
#include "game/flight/indictorDir.h"

#include "platform/core/Object.h"

namespace td {

void indictorDir::describe(ClassBuilder<indictorDir>& c) {
    c.field("player_obj", &indictorDir::player_obj).required();
    c.field("targets", &indictorDir::targets);
    c.state("player", &indictorDir::player);
    c.state("angleVal", &indictorDir::angleVal);
}

void indictorDir::frame() {
    if (const Object* p = player_obj.get()) player = p->position();
    for (const Ref<Object>& t : targets) {
        const Object* target = t.get();
        if (!target) continue;
        angleVal = angle(player, target->forward());
        object().set_rotation(Quat::from_euler({0, 0, angleVal - 90}));
    }
}

}  // namespace td
