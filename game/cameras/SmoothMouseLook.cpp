#include "game/cameras/SmoothMouseLook.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

namespace td {

namespace {

// The window of world x positions the offset may lead to (open at both ends).
constexpr float kWindowMin = 282;
constexpr float kWindowMax = 308;

// Steered, the offset moves by the sweep factor x this per second (3 units a second at 0.1)
// and stays within these bounds.
constexpr float kSteerRate = 30;
constexpr float kSteerMin = -10.2f;
constexpr float kSteerMax = 15;
// Left alone it drifts by the sweep factor x this per second (2.25 units a second at 0.1).
constexpr float kDriftRate = 22.5f;
// Each drag step pulls the offset toward the step's length at this rate per second.
constexpr float kDragPull = 1.5f;
// A drag step sets the sweep factor to its sign times this; parked outside the window, the
// sweep starts again at it.
constexpr float kSweepFactor = 0.1f;
// The touch band: from 0.22 of the screen's height up, as tall as 0.55 of its width.
constexpr float kBandBottom = 0.22f;
constexpr float kBandHeightOfWidth = 0.55f;

bool in_window(float x) {
    return x > kWindowMin && x < kWindowMax;
}

}  // namespace

void SmoothMouseLook::describe(ClassBuilder<SmoothMouseLook>& c) {
    c.field("Look_At", &SmoothMouseLook::Look_At);
    c.field("MoveX_new", &SmoothMouseLook::MoveX_new);
    c.field("MoveY_new", &SmoothMouseLook::MoveY_new);
    c.field("scroleFactor", &SmoothMouseLook::scroleFactor);
    c.instance(&SmoothMouseLook::instance);
}

void SmoothMouseLook::created() {
    const float w = float(time().screen_width);
    const float h = float(time().screen_height);
    // The band's height follows the screen width, as the layout it was made for did.
    recTpos = Rect{0, kBandBottom * h, w, kBandHeightOfWidth * w};
}

void SmoothMouseLook::enabled() {
    instance = this;
}

void SmoothMouseLook::started() {
    if (auto* body = object().get_component<Rigidbody>()) body->freeze_rotation();
    originalPosition = object().local_position();
}

void SmoothMouseLook::frame() {
    // Paused (or a frame of no time): nothing moves and no finger is tracked.
    if (!(time().time_scale > 0) || !(time().smooth_delta > 0)) return;
    track_touches();
    sweep();
    object().set_position(originalPosition + Vec3{-MoveX_new, -MoveY_new, 0});
    if (Look_At) object().look_at(Look_At->position());
}

void SmoothMouseLook::track_touches() {
    const Input* input = runtime().module<Input>();
    if (!input) return;
    for (const Touch& t : input->touches()) {
        const bool tracked = float(t.finger_id) == touchFingerId;
        if (recTpos.contains(t.position)) {
            if (t.phase == TouchPhase::Began) {
                isTouch = true;
                if (touchFingerId == -1) {
                    lastTouch = t.position;
                    touchFingerId = float(t.finger_id);
                }
            } else if (t.phase == TouchPhase::Moved && tracked) {
                const float d = t.position.x - lastTouch.x;
                scroleFactor = sign(d) * kSweepFactor;  // a step of 0 counts as positive
                lastTouch = t.position;
                moveX += (d - moveX) * clamp01(dt() * kDragPull);
            }
        }
        // The tracked finger is released wherever it lifts.
        if (tracked && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled)) {
            lastTouch = {0, 0};
            touchFingerId = -1;
            isTouch = false;
        }
    }
}

void SmoothMouseLook::sweep() {
    const float x0 = originalPosition.x;
    const float f = scroleFactor;
    if (isTouch) {
        // Steered: 3 units a second in the direction of the last drag step; parks at the edge.
        moveX = clamp(moveX + f * kSteerRate * dt(), kSteerMin, kSteerMax);
        if (in_window(x0 + moveX))
            MoveX_new = moveX;
        else
            scroleFactor = 0;
        return;
    }
    // Free sweep: 2.25 units a second, turning back at the window's edge.
    moveX += f * kDriftRate * dt();
    if (in_window(x0 + moveX))
        MoveX_new = moveX;
    else if ((f > 0 && moveX > 0) || (f < 0 && moveX < 0))
        scroleFactor = -f;
    else if (f == 0)
        scroleFactor = kSweepFactor;  // parked outside the window: sweep again
}

}  // namespace td
