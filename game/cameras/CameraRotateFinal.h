#pragma once
// A touch-steered camera that keeps turning by itself. A one-finger drag inside the touch area
// turns it (measured from where the drag began), a pinch or the mouse wheel changes its
// distance, and between drags it keeps yawing in the direction of the last horizontal drag.
//
// Two variants share the steps; the scene picks one with `variant`:
//   "orbit"  sits on a sphere around its target (`target2` while the saved "EnterShop" is 1),
//            and only while the class-wide `isRotateCamera` is on;
//   "turn"   only turns in place, faster, while `target` is set.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Mat4.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"

namespace td {

class CameraRotateFinal : public Behaviour {
public:
    // Scene references.
    Ref<Object> target;   // the target; in the orbit variant the default one
    Ref<Object> target2;  // orbit variant: the target while "EnterShop" is 1

    // Scene values.
    std::string variant = "orbit";  // "orbit" or "turn"
    float distanceMin = 10;
    float distanceMax = 15;
    float distanceInitial = 12.5f;
    float scrollSpeed = 1;  // mouse-wheel factor
    int yMinLimit = -40;    // lowest pitch, degrees
    int yMaxLimit = 80;     // highest pitch, degrees

    // Class-wide values.
    static inline bool isRotateCamera = false;  // orbit variant: placed only while on

    // Run-time state.
    Ref<Object> finalTarget;  // orbit variant: the target in effect this frame
    float x = 0;              // yaw, degrees
    float y = 0;              // pitch, degrees, before the fixed offset
    float distanceCurrent = 0;
    Vec2 startPos;       // where the current drag began
    bool right = false;  // the last horizontal drag went right (or did not move)
    Rect TouchArea;      // where a drag may start and continue
    Mat4 calibrationMatrix;

    static void describe(ClassBuilder<CameraRotateFinal>& c);
    void started() override;
    void frame() override;       // chooses the target and reads the drag
    void late_frame() override;  // auto-turn, zoom, then places the camera

    // Takes the current acceleration as the posture that reads as (1, 0, 0).
    void calibrateAccelerometer();
    // `accelerator` turned by the calibration (rotation only).
    Vec3 getAccelerometer(Vec3 accelerator) const;

    // Folds an angle once by 180 degrees toward -180..180, then clamps it to min..max.
    static float ClampAngle(float angle, float min, float max);

    bool orbit() const { return variant != "turn"; }

private:
    void drag();
    void zoom();
};

}  // namespace td
