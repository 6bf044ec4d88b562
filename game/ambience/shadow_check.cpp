/*
 * Alternates two shadow objects: enabling turns the placeholder on and schedules the swap, and
 * disabling turns the real shadow off.
 */
#include "game/ambience/shadow_check.h"

#include "platform/core/Object.h"

namespace td {

namespace {
constexpr double kMaxDelay = 3600;  // seconds
}

void shadow_check::describe(ClassBuilder<shadow_check>& c) {
    c.field("shadow", &shadow_check::shadow).required();
    c.field("shadow31", &shadow_check::shadow31).required();
    c.field("delay", &shadow_check::delay).range(0, kMaxDelay);
    c.op("active", &shadow_check::active);
}

void shadow_check::started() {
    if (shadow) shadow->set_active(false);
    if (shadow31) shadow31->set_active(true);
}

void shadow_check::enabled() {
    if (shadow31) shadow31->set_active(true);
    invoke(&shadow_check::active, delay);
}

void shadow_check::disabled() {
    // The placeholder is left as it is, since enabled() turns it on again before the next swap.
    if (shadow) shadow->set_active(false);
}

void shadow_check::active() {
    if (shadow31) shadow31->set_active(false);
    if (shadow) shadow->set_active(true);
}

}  // namespace td
