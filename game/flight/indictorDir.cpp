#include "game/flight/indictorDir.h"

#include "game/state/PoseWrites.h"
#include "platform/core/Object.h"

namespace td {

void indictorDir::describe(ClassBuilder<indictorDir>& c) {
    c.field("player_obj", &indictorDir::player_obj).required();
    c.field("targets", &indictorDir::targets);
    c.state("player", &indictorDir::player);
    c.state("angleVal", &indictorDir::angleVal);
}

void indictorDir::frame() {
    if (const Object* p = player_obj.get()) player = player_position(*p);
    for (const Ref<Object>& t : targets) {
        const Object* target = t.get();
        if (!target) continue;
        // One kept reading serves a single target, the usual case; more share it in turn.
        const Vec3 ahead = target_forward(*target);
        // The angle of the same two directions is the same: no arc cosine for it.
        if (!angle_valid || !same_bits(player, angle_from) || !same_bits(ahead, angle_to)) {
            angle_from = player;
            angle_to = ahead;
            angle_out = angle(player, ahead);
            angle_valid = true;
        }
        angleVal = angle_out;
        object().set_rotation(turn({0, 0, angleVal - 90}));
    }
}

}  // namespace td
