#include "game/cameras/CameraRotateFinal.h"

#include <cmath>

#include "game/state/Profile.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {

// What differs between the two variants.
struct VariantValues {
    float width;     // share of the screen width the touch area spans
    float divisor;   // pixels of drag per degree
    float autoTurn;  // degrees per frame
};
constexpr VariantValues kOrbit{0.9f, 90, 0.35f};
constexpr VariantValues kTurn{0.75f, 80, 1.1f};

// The camera looks down a little more than its pitch says.
constexpr float kPitchOffset = 19.74528f;
// The touch area is the screen's upper four fifths.
constexpr float kTouchAreaHeight = 0.8f;
// A pinch moves the camera by half the change of the fingers' spread.
constexpr float kPinchFactor = 0.5f;
// Ranges of the scene values: distances in world units, pitch limits in degrees.
constexpr double kMaxDistance = 10000;
constexpr double kMaxScrollSpeed = 1000;
constexpr double kPitchLimit = 180;

}  // namespace

void CameraRotateFinal::describe(ClassBuilder<CameraRotateFinal>& c) {
    c.field("target", &CameraRotateFinal::target);
    c.field("target2", &CameraRotateFinal::target2);
    c.field("variant", &CameraRotateFinal::variant);
    c.field("distanceMin", &CameraRotateFinal::distanceMin).range(0, kMaxDistance);
    c.field("distanceMax", &CameraRotateFinal::distanceMax).range(0, kMaxDistance);
    c.field("distanceInitial", &CameraRotateFinal::distanceInitial).range(0, kMaxDistance);
    c.field("scrollSpeed", &CameraRotateFinal::scrollSpeed)
        .range(-kMaxScrollSpeed, kMaxScrollSpeed);
    c.field("yMinLimit", &CameraRotateFinal::yMinLimit).range(-kPitchLimit, kPitchLimit);
    c.field("yMaxLimit", &CameraRotateFinal::yMaxLimit).range(-kPitchLimit, kPitchLimit);
    c.op("calibrateAccelerometer", &CameraRotateFinal::calibrateAccelerometer);
    c.class_value("isRotateCamera", &CameraRotateFinal::isRotateCamera, false);
    c.check([](const CameraRotateFinal& k) -> std::string {
        if (k.variant != "orbit" && k.variant != "turn")
            return "variant: expected \"orbit\" or \"turn\", got \"" + k.variant + "\"";
        return "";
    });
}

void CameraRotateFinal::started() {
    const VariantValues& v = orbit() ? kOrbit : kTurn;
    const float w = float(time().screen_width);
    const float h = float(time().screen_height);
    TouchArea = Rect{0, h - kTouchAreaHeight * h, v.width * w, kTouchAreaHeight * h};
    calibrateAccelerometer();
    const Vec3 e = object().euler();
    x = wrap_360(e.y);
    y = wrap_360(e.x);
    distanceCurrent = distanceInitial;
    if (orbit())
        if (auto* body = object().get_component<Rigidbody>()) body->freeze_rotation();
}

void CameraRotateFinal::frame() {
    // Read every frame, so a change of the saved value switches the target without a scene reload.
    if (orbit())
        finalTarget = runtime().prefs().get_int(profile::kEnterShop) == 1 ? target2 : target;
    drag();
}

void CameraRotateFinal::drag() {
    const Input* input = runtime().module<Input>();
    if (!input || input->touches().empty()) return;
    // Only the first finger steers, and only inside the area.
    const Touch& t = input->touches().front();
    if (!TouchArea.contains(t.position)) return;
    if (t.phase == TouchPhase::Began) {
        startPos = t.position;
        return;
    }
    if (t.phase != TouchPhase::Moved) return;
    const float d = (orbit() ? kOrbit : kTurn).divisor;
    // Measured from the drag's start, so a finger held away keeps turning the camera.
    const float dx = t.position.x - startPos.x;
    // A finger 180 pixels right of its start adds 2 degrees per Moved frame in the orbit variant,
    // 2.25 in the turn variant.
    x += dx / d;
    right = dx >= 0;
    const float dy = t.position.y - startPos.y;
    y -= dy / d;
}

void CameraRotateFinal::late_frame() {
    // Drags still change the angles while this returns early; they show once the camera is placed
    // again.
    if (orbit() ? !(isRotateCamera && finalTarget) : !target) return;
    // Keeps turning toward the last drag's side (toward decreasing yaw before any drag).
    const float s = (orbit() ? kOrbit : kTurn).autoTurn;
    x += right ? s : -s;
    zoom();
    // Limited after the zoom and stored back, so pinching past a limit builds up no excess to
    // undo.
    distanceCurrent = clamp(distanceCurrent, distanceMin, distanceMax);
    y = ClampAngle(y, float(yMinLimit), float(yMaxLimit));
    const Quat rotation = Quat::from_euler(y + kPitchOffset, x, 0);
    object().set_rotation(rotation);
    // Backing off along the camera's own view axis keeps the target centred, pitch offset
    // included.
    if (orbit())
        object().set_position(rotation * Vec3{0, 0, -distanceCurrent} + finalTarget->position());
}

void CameraRotateFinal::zoom() {
    const Input* input = runtime().module<Input>();
    if (!input) return;
    distanceCurrent -= input->axis("Mouse ScrollWheel") * scrollSpeed;
    const auto& touches = input->touches();
    if (touches.size() < 2) return;
    // Spreading the fingers brings the camera closer.
    const Touch& a = touches[0];
    const Touch& b = touches[1];
    const float now = (a.position - b.position).length();
    const float before = ((a.position - a.delta) - (b.position - b.delta)).length();
    distanceCurrent -= kPinchFactor * (now - before);
}

void CameraRotateFinal::calibrateAccelerometer() {
    const Input* input = runtime().module<Input>();
    const Vec3 a = input ? input->acceleration() : Vec3{};
    const Quat turn = Quat::from_to(Vec3{1, 0, 0}, a);
    // The inverse turns the sampled direction back onto (1, 0, 0); with no offset and unit scale,
    // lengths stay as they are.
    calibrationMatrix = Mat4::trs(Vec3{}, turn, Vec3::one()).inverse();
}

Vec3 CameraRotateFinal::getAccelerometer(Vec3 accelerator) const {
    return calibrationMatrix.transform_direction(accelerator);
}

float CameraRotateFinal::ClampAngle(float angle, float min, float max) {
    if (angle < -180) angle += 180;
    if (angle > 180) angle -= 180;
    return clamp(angle, min, max);
}

}  // namespace td
