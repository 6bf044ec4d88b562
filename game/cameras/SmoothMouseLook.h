#pragma once
// A camera that swings sideways along the world x axis around its start point while facing a
// target. Left alone it sweeps back and forth inside a fixed window of world positions (x 282 ..
// 308, for a camera that starts near x 295); a finger dragged across the screen's touch band
// steers it, and it parks at the window's edge while the finger stays down.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"

namespace td {

class SmoothMouseLook : public Behaviour {
public:
    // Scene references.
    Ref<Object> Look_At;  // what the camera keeps facing

    // Scene values.
    float MoveX_new = 0;        // sideways offset in effect (applied with a minus sign)
    float MoveY_new = 0;        // vertical offset (applied with a minus sign); nothing changes it
    float scroleFactor = 0.1f;  // signed sweep speed factor

    // Class-wide values.
    static inline Ref<SmoothMouseLook> instance;  // the last one enabled

    // Run-time state.
    Rect recTpos;  // the touch band in screen pixels, taken from the screen when created
    bool isTouch = false;
    Vec3 originalPosition;  // relative to the parent, at scene start
    float touchFingerId = -1;
    Vec2 lastTouch;
    float moveX = 0;  // the running sideways offset

    static void describe(ClassBuilder<SmoothMouseLook>& c);
    void created() override;
    void enabled() override;
    void started() override;
    void frame() override;

private:
    void track_touches();  // drags inside the band steer; the tracked finger's release frees it
    void sweep();          // drift or steer, and turn back or park at the window's edges
};

}  // namespace td
