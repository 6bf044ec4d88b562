/*
 * Shows the next hidden marker when an earlier one is collected. The result of reveal() drives the
 * choice: when entry 2 is unset or already showing, the call falls through to entry 3.
 */
#include "game/mission/Follow_Checkpoints.h"

#include "platform/core/Object.h"

namespace td {

namespace {

// Shows the entry if it is set and hidden; true when it did.
bool reveal(const std::vector<Ref<Object>>& list, size_t i) {
    if (i >= list.size()) return false;
    Object* o = list[i].get();
    if (!o || o->active_self()) return false;
    o->set_active(true);
    return true;
}

}  // namespace

void Follow_Checkpoints::describe(ClassBuilder<Follow_Checkpoints>& c) {
    c.field("checkpoints", &Follow_Checkpoints::checkpoints)
        .min_size(4, "entries 2 and 3 are the markers the first ones reveal");
    c.instance(&Follow_Checkpoints::Chk_instance);
    c.op("activate_checkpoint", &Follow_Checkpoints::activate_checkpoint);
}

void Follow_Checkpoints::started() {
    Chk_instance = this;
}

void Follow_Checkpoints::activate_checkpoint(int j) {
    switch (j) {
        case 0:
        case 1:
            // Markers 0 and 1 may come in either order: the first collected shows entry 2, and the
            // second, finding it still active, shows entry 3.
            if (!reveal(checkpoints, 2)) reveal(checkpoints, 3);
            break;
        case 2:
            reveal(checkpoints, 3);
            break;
        default:
            break;
    }
}

}  // namespace td
