#pragma once
// The on-screen stick: a square handle image in the lower right of the screen that one finger
// drags. Its only output is the class-wide `position` (each axis -1..1), which every joystick
// of a scene writes and the flight model reads every frame. An optional base image stands still
// under the handle, over its whole travel, so a player sees how far the stick is pushed.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"

namespace td {

class Input;
class ScreenImage;
struct Texture;

// The range of the handle's lower-left corner, in screen pixels.
class Boundary {
public:
    Vec2 min;
    Vec2 max;
};

class Aircraft_Handle : public Behaviour {
public:
    // Scene references.
    Ref<ScreenImage> base;  // may be unset; drawn while the handle is, over the rest place
                            // grown by the travel
    // Scene values.
    bool touchPad = false;            // a fixed screen rectangle takes the touch; never steers
    float touchPadPressed = 0.15f;    // handle alpha while a finger is latched (touch pad)
    float touchPadReleased = 0.025f;  // handle alpha after a reset (touch pad)
    Rect touchZone;
    float maximumOffset = 0.5f;  // travel from rest, as a fraction of the handle's size
    Vec2 deadZone;               // per axis on the -1..1 scale; below 1
    bool normalize = false;      // rescale so that the dead zone's edge maps to 0
    bool roundVertical = false;
    bool roundHorizontal = false;
    float roundThreshold = 0.5f;
    int tapCount = 0;  // taps within the tap window

    // Class-wide values.
    static inline Vec2 position;
    static inline std::vector<Ref<Aircraft_Handle>> joysticks;
    static inline bool enumeratedJoysticks = false;
    static inline float tapTimeDelta = 0.1f;

    static void describe(ClassBuilder<Aircraft_Handle>& c);
    void started() override;
    void frame() override;
    void enabled() override;
    void disabled() override;

    // Releases the finger and returns the handle to rest.
    void ResetJoystick();
    bool IsFingerDown() const { return lastFingerId != -1; }
    // Resets when `finger_id` is the latched finger.
    void LatchedFinger(int finger_id);
    float RoundPosition(float value) const;

    int latched_finger() const { return lastFingerId; }
    const Rect& rest_rect() const { return defaultRect; }
    const Boundary& boundary() const { return guiBoundary; }

private:
    float shape(float raw, float dead_zone, bool round) const;
    void place_base();

    int lastFingerId = -1;
    float tapTimeWindow = 0;
    Ref<ScreenImage> gui;
    std::shared_ptr<Texture> joy_Texture;
    Rect defaultRect;
    Boundary guiBoundary;
    Vec2 guiTouchOffset;
    Vec2 guiCenter;
    Rect tmprect;
    Color tmpclr;
    const Input* input_ = nullptr;  // the runtime's input module, once found
};

}  // namespace td
