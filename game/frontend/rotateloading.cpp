#include "game/frontend/rotateloading.h"

#include "platform/core/Object.h"

namespace td {

namespace {
constexpr float kBlink = 0.3f;  // seconds the loading title stays on, then off
}  // namespace

void rotateloading::describe(ClassBuilder<rotateloading>& c) {
    c.field("loadingtitle_img", &rotateloading::loadingtitle_img);
    c.op("on", &rotateloading::on);
    c.op("off", &rotateloading::off);
}

void rotateloading::started() {
    off();
}

// A step per frame, not per second: the spin follows the frame rate.
void rotateloading::frame() {
    object().rotate(Vec3{0, 0, 1}, 3.0f, Space::Self);
}

void rotateloading::on() {
    if (loadingtitle_img) loadingtitle_img->set_active(true);
    invoke(&rotateloading::off, kBlink);
}

void rotateloading::off() {
    if (loadingtitle_img) loadingtitle_img->set_active(false);
    invoke(&rotateloading::on, kBlink);
}

}  // namespace td
