/*
 * Turns one finger's drag on a screen image into the class-wide position. started() fixes the
 * handle's rest rectangle and the limits of its travel; each frame() then latches a finger, moves
 * the image within those limits and reads the axes back from where the image stands, through the
 * dead zone and the rounding. A touch pad latches fingers too but leaves its image in place. A
 * release, or a frame without touches, goes through ResetJoystick(), which puts the image back at
 * rest. The joysticks share a list, through which a finger latched by one is released by the
 * others.
 */
#include "game/flight/Aircraft_Handle.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Texture.h"
#include "platform/ui/Widgets.h"

namespace td {

namespace {

std::string rect_text(const Rect& r) {
    // A huge float can print some forty characters here, so four could outgrow the buffer;
    // snprintf then cuts the text short and still terminates it.
    char buf[128];
    std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width,
                  r.height);
    return buf;
}

}  // namespace

void Aircraft_Handle::describe(ClassBuilder<Aircraft_Handle>& c) {
    c.field("base", &Aircraft_Handle::base);  // may be unset
    c.field("touchPad", &Aircraft_Handle::touchPad);
    c.field("touchPadPressed", &Aircraft_Handle::touchPadPressed);
    c.field("touchPadReleased", &Aircraft_Handle::touchPadReleased);
    c.field("touchZone", &Aircraft_Handle::touchZone);
    c.field("maximumOffset", &Aircraft_Handle::maximumOffset);
    c.field("deadZone", &Aircraft_Handle::deadZone);
    c.field("normalize", &Aircraft_Handle::normalize);
    c.field("roundVertical", &Aircraft_Handle::roundVertical);
    c.field("roundHorizontal", &Aircraft_Handle::roundHorizontal);
    c.field("roundThreshold", &Aircraft_Handle::roundThreshold);
    c.state("tapCount", &Aircraft_Handle::tapCount);
    c.op("ResetJoystick", &Aircraft_Handle::ResetJoystick);
    c.op("LatchedFinger", &Aircraft_Handle::LatchedFinger);
    c.class_value("position", &Aircraft_Handle::position, {});
    c.class_value("joysticks", &Aircraft_Handle::joysticks, {});
    c.class_value("enumeratedJoysticks", &Aircraft_Handle::enumeratedJoysticks, false);
    c.class_value("tapTimeDelta", &Aircraft_Handle::tapTimeDelta, 0.1f);
    // The normalisation divides by 1 - deadZone.
    c.check([](const Aircraft_Handle& j) -> std::string {
        // Written as "not below 1" so that a NaN component is refused too.
        if (!(j.deadZone.x < 1) || !(j.deadZone.y < 1))
            return "deadZone: each component must be below 1";
        return "";
    });
    c.check([](const Aircraft_Handle& j) -> std::string {
        if (!j.object().get_component<ScreenImage>()) return "gui: the object has no ScreenImage";
        return "";
    });
}

void Aircraft_Handle::started() {
    std::string err;
    joy_Texture = runtime().assets().resource<Texture>("handle", &err);
    if (!joy_Texture) log().warning(object().path() + ": Aircraft_Handle: " + err);
    gui = object().get_component<ScreenImage>();
    // Without the image there is no rest rectangle to work out; frame() stops at the same test,
    // after its list and tap bookkeeping.
    if (!gui) {
        log().error(object().path() + ": Aircraft_Handle: needs a ScreenImage on the same object");
        return;
    }

    const float w = float(time().screen_width);
    const float h = float(time().screen_height);
    // The height is taken from the screen's width as well, which keeps the handle square: on a
    // 1000 x 500 screen it rests at x 780, y 55 and is 150 by 150.
    gui->pixelInset = Rect{0.78f * w, 0.11f * h, 0.15f * w, 0.15f * w};
    defaultRect = gui->pixelInset;

    if (!touchPad) {
        // The offset is both the travel each way and the gap from the handle's corner to the
        // finger. With width 150 and maximumOffset 0.5 it is 75: a corner resting at x 780 may run
        // from 705 to 855, and a finger at guiCenter, x 855, leaves it at rest.
        guiTouchOffset = {defaultRect.width * maximumOffset, defaultRect.height * maximumOffset};
        guiCenter = {defaultRect.x + guiTouchOffset.x, defaultRect.y + guiTouchOffset.y};
        guiBoundary.min = {defaultRect.x - guiTouchOffset.x, defaultRect.y - guiTouchOffset.y};
        guiBoundary.max = {defaultRect.x + guiTouchOffset.x, defaultRect.y + guiTouchOffset.y};
    } else {
        // The scene's own touchZone stands only if the image has no texture at this point;
        // otherwise the rest rectangle replaces it.
        if (gui->texture) touchZone = gui->pixelInset;
        log().game("  rect = " + rect_text(touchZone));
    }
    place_base();
}

void Aircraft_Handle::enabled() {
    if (base) base->set_enabled(true);
}

// The base goes with the handle: hidden behind the mission's dialogs as the handle is.
void Aircraft_Handle::disabled() {
    if (base) base->set_enabled(false);
}

// The rest place grown by the travel on every side: the whole range of the handle.
void Aircraft_Handle::place_base() {
    if (!base) return;
    base->pixelInset =
        Rect{defaultRect.x - guiTouchOffset.x, defaultRect.y - guiTouchOffset.y,
             defaultRect.width + 2 * guiTouchOffset.x, defaultRect.height + 2 * guiTouchOffset.y};
}

void Aircraft_Handle::frame() {
    // The joysticks of a scene that has gone are dead: enumerate this scene's afresh.
    if (std::erase_if(joysticks, [](const Ref<Aircraft_Handle>& j) { return !j.get(); }) > 0)
        enumeratedJoysticks = false;
    // The list is class-wide, so the first joystick to get here fills it for the others.
    if (!enumeratedJoysticks) {
        joysticks.clear();
        for (Aircraft_Handle* j : runtime().find_all<Aircraft_Handle>())
            if (j->active()) joysticks.emplace_back(j);
        enumeratedJoysticks = true;
    }

    // The first latch opens a window of tapTimeDelta seconds, and later latches inside it add to
    // the count without extending it. With 0.1 s, latches at 0 and 0.06 s count as 2.
    if (tapTimeWindow > 0)
        tapTimeWindow -= dt();
    else
        tapCount = 0;

    if (!gui) return;  // reported at scene start

    if (!input_) input_ = runtime().module<Input>();
    const Input* input = input_;
    if (!input || input->touches().empty()) {
        ResetJoystick();
    } else {
        // A copy: resetting other joysticks must not disturb the list we walk.
        const std::vector<Touch> touches = input->touches();
        for (const Touch& t : touches) {
            const bool on_stick =
                touchPad ? touchZone.contains(t.position) : gui->hit_test(t.position);
            if (on_stick && lastFingerId != t.finger_id) {
                if (touchPad) gui->color.a = touchPadPressed;
                lastFingerId = t.finger_id;
                if (tapTimeWindow > 0) {
                    ++tapCount;
                } else {
                    tapCount = 1;
                    tapTimeWindow = tapTimeDelta;
                }
                // A reset here also zeroes the shared position; a stick that is not a touch pad
                // writes it again further down in this same frame.
                for (auto& other : joysticks)
                    if (Aircraft_Handle* j = other.get(); j && j != this)
                        j->LatchedFinger(t.finger_id);
            }
            // Tested apart from the latching above, so a finger latched just now already moves the
            // handle in this frame.
            if (lastFingerId == t.finger_id) {
                if (t.tap_count > tapCount) tapCount = t.tap_count;
                if (!touchPad) {
                    tmprect = gui->pixelInset;
                    tmprect.x = clamp(t.position.x - guiTouchOffset.x, guiBoundary.min.x,
                                      guiBoundary.max.x);
                    tmprect.y = clamp(t.position.y - guiTouchOffset.y, guiBoundary.min.y,
                                      guiBoundary.max.y);
                    gui->pixelInset = tmprect;
                }
                if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled)
                    ResetJoystick();
            }
        }
    }

    if (!touchPad) {
        // Read from the clamped image, not from the finger, so each axis stays within -1..1. With
        // a rest x of 780 and a travel of 75, a corner at 825 gives (825 + 75 - 855) / 75 = 0.6.
        const Rect r = gui->pixelInset;
        // A zero travel (maximumOffset 0) would divide by zero: the stick then stays centred.
        position.x = guiTouchOffset.x != 0
                         ? (r.x + guiTouchOffset.x - guiCenter.x) / guiTouchOffset.x
                         : 0.0f;
        position.y = guiTouchOffset.y != 0
                         ? (r.y + guiTouchOffset.y - guiCenter.y) / guiTouchOffset.y
                         : 0.0f;
    }
    position.x = shape(position.x, deadZone.x, roundHorizontal);
    position.y = shape(position.y, deadZone.y, roundVertical);
    place_base();
}

float Aircraft_Handle::shape(float raw, float dead_zone, bool round) const {
    if (std::fabs(raw) < dead_zone) return 0;
    // Rounding applies only to normalized values; a raw one leaves here unrounded.
    if (!normalize) return raw;
    // The range beyond the dead zone is stretched back to 0..1 with the sign kept: with a dead
    // zone of 0.2, 0.6 becomes 0.5 and 1 stays 1.
    const float v = sign(raw) * (std::fabs(raw) - dead_zone) / (1 - dead_zone);
    return round ? RoundPosition(v) : v;
}

void Aircraft_Handle::ResetJoystick() {
    if (gui) {
        // started() loads this texture without assigning it, so the first reset is what puts it on
        // the image.
        gui->texture = joy_Texture;
        gui->pixelInset = defaultRect;
        if (touchPad) {
            tmpclr = gui->color;
            tmpclr.a = touchPadReleased;
            gui->color = tmpclr;
        }
    }
    lastFingerId = -1;
    position = {0, 0};
}

void Aircraft_Handle::LatchedFinger(int finger_id) {
    if (lastFingerId == finger_id) ResetJoystick();
}

float Aircraft_Handle::RoundPosition(float value) const {
    // Both comparisons are strict, so with a threshold of 0.5 a value of exactly 0.5 gives 0 and
    // 0.51 gives 1.
    if (value > 0 && value > roundThreshold) return 1;
    if (value < 0 && value < -roundThreshold) return -1;
    return 0;
}

}  // namespace td
