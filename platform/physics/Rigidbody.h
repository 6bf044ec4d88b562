#pragma once
// A rigid body: moves its object under gravity, forces and contacts. Freeze flags are per world
// axis; with every axis frozen the body stays exactly where it is. A kinematic body follows its
// object and pushes dynamic bodies without being pushed. Angular velocities are in radians/s.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

namespace detail {
struct BodyRec;
}

enum class ForceMode {
    Force,           // velocity += force × step / mass over the next physics step
    Impulse,         // velocity += impulse / mass, at once
    VelocityChange,  // velocity += value, at once
    Acceleration,    // velocity += value × step over the next physics step
};

class Rigidbody final : public Component {
public:
    // Settings (scene data): written directly, the physics world takes them up at its next step.
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    float drag = 0.0f;  // velocity lost per second, as v / (1 + drag × step) per step
    float angularDrag = 0.05f;
    bool continuous = false;  // always sweep; small fast bodies are swept anyway

    // Motion, which Bullet holds once the body is in the world (kept until then).
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 w);
    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    // Sets every freeze flag (or the three rotation ones) and stops the motion on those axes at
    // once, not at the next step.
    void freeze_all();
    void freeze_rotation();
    bool in_world() const;

    static void describe(ClassBuilder<Rigidbody>& c);
    void enabled() override;
    void disabled() override;

private:
    friend class PhysicsWorld;
    void apply_settings_now();
    detail::BodyRec* rec_ = nullptr;
    bool live_ = false;  // enabled and shown, as the runtime's hooks last told: read every step
    // Held until the body enters the world.
    Vec3 pending_velocity_, pending_angular_, pending_force_;
};

}  // namespace td
