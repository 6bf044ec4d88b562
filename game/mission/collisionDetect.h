#pragma once
// Crash detection on the airplane. A hit on scenery ("Environment") or water ("Water") fails
// the mission, records the crash in the profile, hands the airplane to physics (gravity on, one
// push along the world's forward axis, a full freeze 0.6 s after a scenery hit), shows an
// explosion or a splash and switches to the crash camera. One crash per behaviour; anything
// hit afterwards is ignored. `collisionDetect` reacts to solid collisions, `ontrigger` to
// trigger entries; each keeps its own class-wide record of the last crash.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Object;
class Rigidbody;
class SmoothFollowPlane;
struct Prefab;

// What the two crash behaviours share; not a scene class of its own.
class CrashDetection : public Behaviour {
public:
    Ref<Object> planeObj;      // carries the body, the box collider and the flight model
    Ref<Object> cameraHelper;  // the camera's helper with its box and capsule colliders
    Ref<Object> plane_Shadow;
    Ref<Rigidbody> planeRgb;  // the body of planeObj, looked up 1.1 s after the start
    bool forceAp = true;
    std::shared_ptr<Prefab> explosionEffect;
    bool explodeOnce = true;
    bool planeCrash = false;
    std::shared_ptr<Prefab> waterImpact;
    Ref<SmoothFollowPlane> sF;

    void started() override;

    void setActive();
    void destroyMessage();
    void applyForce(int aplyF);
    void getColliders();
    void freez_it();

protected:
    // Fields and operations in declaration order, with the class-wide flags of `Self`.
    template <class Self>
    static void describe_shared(ClassBuilder<Self>& c);
    // Sorts what was hit by its tag and stages the crash.
    void hit(Object& other);

private:
    virtual bool& water_flag() = 0;
    virtual bool& scenery_flag() = 0;
    // The body, also before setActive has run: an early crash must not be lost.
    Rigidbody* body();
    void fail_step();
    void place_copy(const std::shared_ptr<Prefab>& effect, float raise);
};

class collisionDetect : public CrashDetection {
public:
    static inline bool isWaterDetected = false;
    static inline bool environment_collision = false;

    static void describe(ClassBuilder<collisionDetect>& c);
    void collision_enter(Collision& c) override;

private:
    bool& water_flag() override { return isWaterDetected; }
    bool& scenery_flag() override { return environment_collision; }
};

class ontrigger : public CrashDetection {
public:
    static inline bool isWaterDetected = false;
    static inline bool environment_collision = false;

    static void describe(ClassBuilder<ontrigger>& c);
    void trigger_enter(Collider& other) override;

private:
    bool& water_flag() override { return isWaterDetected; }
    bool& scenery_flag() override { return environment_collision; }
};

}  // namespace td
