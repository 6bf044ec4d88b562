#include "game/cameras/CamController.h"

#include "platform/core/Object.h"

namespace td {

namespace {
constexpr float kHoldHeight = 20;  // at or below it, the starting angles come back
}

void CamController::describe(ClassBuilder<CamController>& c) {
    c.state("startPos", &CamController::startPos);
}

void CamController::started() {
    startPos = object().local_euler();
}

void CamController::frame() {
    if (object().position().y <= kHoldHeight) object().set_local_euler(startPos);
}

}  // namespace td
