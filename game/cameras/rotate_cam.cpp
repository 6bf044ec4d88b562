#include "game/cameras/rotate_cam.h"

#include <array>

#include "platform/anim/Animation.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"

namespace td {

namespace {

// Per look direction (L, U, R, D; four directions, whatever the airplanes): its clip, the other
// flags in the order they are checked, its turn operation and its flag operation.
struct Look {
    const char* clip;
    std::array<int, 3> others;
    void (rotate_cam::*turn_op)();
    void (rotate_cam::*flag_op)();
};
constexpr std::array<Look, 4> kLooks = {{
    {"camera_rot_left", {1, 2, 3}, &rotate_cam::left_anim, &rotate_cam::set_true_other_l},
    {"camera_rot_up", {0, 2, 3}, &rotate_cam::up_anim, &rotate_cam::set_true_other_u},
    {"camera_rot_right", {0, 1, 3}, &rotate_cam::right_anim, &rotate_cam::set_true_other_r},
    {"camera_rot_down", {0, 1, 2}, &rotate_cam::down_anim, &rotate_cam::set_true_other_d},
}};

// A stroke must travel this far across (screen pixels) to turn the rig sideways.
constexpr float kSwipe = 80;
// A turn from ahead takes its clip's length; the flag follows just after it ends.
constexpr float kTurnFromAhead = 2.51f;
// From one look to another: the turn back takes a clip's length, then the turn on to the new
// direction, whose flag follows just after it ends.
constexpr float kTurnBack = 2.5f;
// Counted from the request, like kTurnBack: the second turn starts at 2.5 s and the flags follow
// at 5.1 s, which leaves that turn 2.6 s.
constexpr float kTurnBackThenOn = 5.1f;

}  // namespace

void rotate_cam::describe(ClassBuilder<rotate_cam>& c) {
    c.field("camera_obj", &rotate_cam::camera_obj)
        .required()
        .clips<Animation>(
            {"camera_rot_left", "camera_rot_up", "camera_rot_right", "camera_rot_down"});
    c.state("left", &rotate_cam::left);
    c.state("right", &rotate_cam::right);
    c.state("up", &rotate_cam::up);
    c.state("down", &rotate_cam::down);
    c.state("posF", &rotate_cam::posF);
    c.state("posL", &rotate_cam::posL);
    c.op("call_left", &rotate_cam::call_left);
    c.op("call_up", &rotate_cam::call_up);
    c.op("call_right", &rotate_cam::call_right);
    c.op("call_down", &rotate_cam::call_down);
    c.op("left_anim", &rotate_cam::left_anim);
    c.op("up_anim", &rotate_cam::up_anim);
    c.op("right_anim", &rotate_cam::right_anim);
    c.op("down_anim", &rotate_cam::down_anim);
    c.op("set_true_other_l", &rotate_cam::set_true_other_l);
    c.op("set_true_other_u", &rotate_cam::set_true_other_u);
    c.op("set_true_other_r", &rotate_cam::set_true_other_r);
    c.op("set_true_other_d", &rotate_cam::set_true_other_d);
    c.op("reverse_left", &rotate_cam::reverse_left);
    c.op("reverse_up", &rotate_cam::reverse_up);
    c.op("reverse_right", &rotate_cam::reverse_right);
    c.op("reverse_down", &rotate_cam::reverse_down);
}

void rotate_cam::started() {
    anim = camera_obj->get_component<Animation>();
}

// ---- the swipe -------------------------------------------------------------------------------

void rotate_cam::frame() {
    const Input* input = runtime().module<Input>();
    if (!input) return;
    for (const Touch& t : input->touches()) {
        switch (t.phase) {
            case TouchPhase::Began:
                posF = posL = t.position;
                break;
            case TouchPhase::Moved:
                posL = t.position;
                break;
            case TouchPhase::Ended: {
                const float dx = posF.x - posL.x;
                if (dx > kSwipe)
                    call_left();
                else if (dx > -kSwipe)
                    call_up();  // a tap, or a stroke with little sideways travel
                else if (posF.y - posL.y > -kSwipe)
                    call_right();
                break;
            }
            default:
                break;
        }
    }
}

// ---- look requests ---------------------------------------------------------------------------

bool& rotate_cam::flag(Dir d) {
    switch (d) {
        case L:
            return left;
        case U:
            return up;
        case R:
            return right;
        default:
            return down;
    }
}

void rotate_cam::request(Dir d) {
    if (!flag(d)) return;  // looking that way already, or turning
    const Look& look = kLooks[d];
    // arrived() leaves just one flag clear, so a clear flag among the others is the present look.
    // If none is clear, the rig looks ahead.
    for (int o : look.others) {
        if (flag(Dir(o))) continue;
        // Looking the other way E: turn back first, then on to d.
        reverse(Dir(o));
        left = right = up = down = false;
        // Only the target clip gets speed 1 back, since an earlier turn back may have left it at
        // -1. The clip now reversing must keep its -1.
        resetAll_anim(d == L, d == R, d == U, d == D);
        invoke(look.turn_op, kTurnBack);
        invoke(look.flag_op, kTurnBackThenOn);
        return;
    }
    resetAll_anim(true, true, true, true);
    left = right = up = down = false;
    if (anim) anim->play(look.clip);
    // Scheduled even when there is no player, so the flags come back and later requests are not
    // blocked.
    invoke(look.flag_op, kTurnFromAhead);
}

void rotate_cam::call_left() {
    request(L);
}
void rotate_cam::call_up() {
    request(U);
}
void rotate_cam::call_right() {
    request(R);
}
void rotate_cam::call_down() {
    request(D);
}

// Leaves the clip's speed alone and relies on request() having put it back to 1 when it scheduled
// this turn.
void rotate_cam::turn(Dir d) {
    left = right = up = down = false;
    if (anim) anim->play(kLooks[d].clip);
}
void rotate_cam::left_anim() {
    turn(L);
}
void rotate_cam::up_anim() {
    turn(U);
}
void rotate_cam::right_anim() {
    turn(R);
}
void rotate_cam::down_anim() {
    turn(D);
}

void rotate_cam::arrived(Dir d) {
    left = right = up = down = true;
    flag(d) = false;
}
void rotate_cam::set_true_other_l() {
    arrived(L);
}
void rotate_cam::set_true_other_u() {
    arrived(U);
}
void rotate_cam::set_true_other_r() {
    arrived(R);
}
void rotate_cam::set_true_other_d() {
    arrived(D);
}

void rotate_cam::resetAll_anim(bool l, bool r, bool u, bool d) {
    if (!anim) return;
    const std::array<bool, kLooks.size()> on = {l, u, r, d};  // in the table's order
    for (size_t i = 0; i < kLooks.size(); ++i)
        if (on[i])
            if (AnimationState* s = anim->find_state(kLooks[i].clip)) s->speed = 1;
}

void rotate_cam::reverse(Dir d) {
    if (!anim) return;
    AnimationState* s = anim->find_state(kLooks[d].clip);
    if (!s) return;
    s->speed = -1;
    // Speed -1 needs the clip to start at its end; from time 0 there would be nothing left to play
    // backwards.
    s->time = s->length;
    anim->play(kLooks[d].clip);
}
void rotate_cam::reverse_left() {
    reverse(L);
}
void rotate_cam::reverse_up() {
    reverse(U);
}
void rotate_cam::reverse_right() {
    reverse(R);
}
void rotate_cam::reverse_down() {
    reverse(D);
}

}  // namespace td
