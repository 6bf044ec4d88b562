#pragma once
// The look-around rig: a swipe turns the rig left, up or right by playing its look clips; a
// tap looks up. Flags tell where it looks: all set, ahead; one clear, looking that way; all
// clear, a turn is under way and every request is dropped. From one look to another the rig
// first turns back, then on to the new direction.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

class Animation;
class Object;

class rotate_cam : public Behaviour {
public:
    // Scene references.
    Ref<Object> camera_obj;  // carries the look clips

    // Run-time state.
    Ref<Animation> anim;  // camera_obj's player, found at scene start
    // Direction flags: set = the rig may turn that way.
    bool left = true;
    bool right = true;
    bool up = true;
    bool down = true;
    Vec2 posF;  // where the last touch began
    Vec2 posL;  // where it was last seen

    static void describe(ClassBuilder<rotate_cam>& c);
    void started() override;
    void frame() override;  // the swipe: where each touch began and ended

    // Look requests.
    void call_left();
    void call_up();
    void call_right();
    void call_down();
    // Turns, after the turn back.
    void left_anim();
    void up_anim();
    void right_anim();
    void down_anim();
    // The rig arrived: looking that way.
    void set_true_other_l();
    void set_true_other_u();
    void set_true_other_r();
    void set_true_other_d();
    void resetAll_anim(bool l, bool r, bool u, bool d);
    void reverse_left();
    void reverse_up();
    void reverse_right();
    void reverse_down();

    bool looking_ahead() const { return left && right && up && down; }

private:
    enum Dir { L, U, R, D };
    bool& flag(Dir d);
    void request(Dir d);
    void turn(Dir d);
    void arrived(Dir d);
    void reverse(Dir d);
};

}  // namespace td
