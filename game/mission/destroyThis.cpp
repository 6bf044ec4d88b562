/*
 * Schedules one delayed call when the behaviour starts; that call removes the whole object
 * carrying it, not just the behaviour itself.
 */
#include "game/mission/destroyThis.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace td {

namespace {
constexpr float kLifetime = 6;  // seconds an effect holder lives
}  // namespace

void destroyThis::describe(ClassBuilder<destroyThis>& c) {
    c.op("destroyMe", &destroyThis::destroyMe);
}

void destroyThis::started() {
    invoke(&destroyThis::destroyMe, kLifetime);
}

void destroyThis::destroyMe() {
    runtime().remove(object());
}

}  // namespace td
