#include "game/ambience/rig.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/render/SceneComponents.h"

namespace td {

namespace {

constexpr float kReach = 50;  // how far the finger's ray looks for the item
// Degrees per pixel: a hundred already spins a full turn in a short stroke.
constexpr double kMaxRate = 100;

// The first enabled camera on a shown object tagged "MainCamera".
Camera* main_camera(const Runtime& rt) {
    for (Object* o : rt.find_all_with_tag("MainCamera"))
        if (auto* c = o->get_component<Camera>(); c && c->is_enabled()) return c;
    return nullptr;
}

}  // namespace

void rig::describe(ClassBuilder<rig>& c) {
    c.field("targetItem", &rig::targetItem).required();
    c.field("rotationRate", &rig::rotationRate).range(-kMaxRate, kMaxRate);
}

void rig::started() {
    // 260 is 4 + 256, bits 2 and 8, so the inverted mask tests all layers but those two. Running
    // this twice would restore the old mask.
    layerMask = ~layerMask;
}

void rig::physics_step() {
    const Input* input = runtime().module<Input>();
    auto* physics = runtime().module<PhysicsWorld>();
    if (!input || !physics || input->touches().empty()) return;
    const Touch& t = input->touches().front();
    const Camera* cam = main_camera(runtime());
    if (!cam) return;
    Vec3 origin, direction;
    cam->screen_point_to_ray(t.position, time().screen_width, time().screen_height, origin,
                             direction);
    hit = physics->raycast(origin, direction, kReach, uint32_t(layerMask));
    // The finger count is tested after the ray cast, so `hit` is updated by two-finger touches
    // too.
    if (!hit || input->touch_count() != 1) return;
    if (t.phase == TouchPhase::Began) wasRotating = false;
    if (t.phase == TouchPhase::Moved && targetItem) {
        // At the default rate, 12 pixels of sideways movement turn the item by 12 degrees.
        targetItem->rotate(Vec3::up(), t.delta.x * rotationRate, Space::World);
        wasRotating = true;
    }
}

}  // namespace td
