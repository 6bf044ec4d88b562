/*
 * Blinks two arrow meshes in turn: a repeating call flips one flag, which enables one renderer and
 * disables the other.
 */
#include "game/mission/animateArrow.h"

#include "platform/render/SceneComponents.h"

namespace td {

namespace {
constexpr float kBlinkPeriod = 0.7f;  // the two arrows take turns at this period
}  // namespace

void animateArrow::describe(ClassBuilder<animateArrow>& c) {
    c.field("Arrow1", &animateArrow::Arrow1).required();
    c.field("Arrow2", &animateArrow::Arrow2).required();
    c.state("isActive", &animateArrow::isActive);
    c.op("animate_Arrow", &animateArrow::animate_Arrow);
}

void animateArrow::started() {
    invoke_repeating(&animateArrow::animate_Arrow, kBlinkPeriod, kBlinkPeriod);
}

void animateArrow::animate_Arrow() {
    // isActive starts true, so the first call, one period after the start, hides Arrow1 and shows
    // Arrow2.
    isActive = !isActive;
    if (MeshRenderer* a = Arrow1.get()) a->set_enabled(isActive);
    if (MeshRenderer* b = Arrow2.get()) b->set_enabled(!isActive);
}

}  // namespace td
