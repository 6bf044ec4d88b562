#include "game/flight/plane_activator.h"

namespace td {

void plane_activator::describe(ClassBuilder<plane_activator>& c) {
    c.instance(&plane_activator::instance);
    c.class_value("is_missionTimeOver", &plane_activator::is_missionTimeOver);
    c.state("buttonHold", &plane_activator::buttonHold);
    c.op("pressed", &plane_activator::pressed);
    c.op("notpressed", &plane_activator::notpressed);
    // Older names of the same two handlers, kept for scenes bound to them.
    c.op("hold_down", &plane_activator::pressed);
    c.op("hold_up", &plane_activator::notpressed);
}

void plane_activator::created() {
    instance = this;
    buttonHold = false;
    is_missionTimeOver = false;
}

void plane_activator::pressed() {
    buttonHold = true;
}

void plane_activator::notpressed() {
    buttonHold = false;
}

}  // namespace td
