/*
 * Schedules one delayed call that removes the whole owning object from the runtime, not just this
 * behaviour.
 */
#include "game/mission/destroyThis.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace td {

void destroyThis::describe(ClassBuilder<destroyThis>& c) {
    c.op("destroyMe", &destroyThis::destroyMe);
}

void destroyThis::started() {
    invoke("destroyMe", 6);
}

void destroyThis::destroyMe() {
    runtime().remove(object());
}

}  // namespace td
