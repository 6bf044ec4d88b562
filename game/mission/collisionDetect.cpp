/*
 * Turns the airplane's first hit on scenery or water into a failed mission and a crash with its
 * effects. A solid collision in collisionDetect and a trigger overlap in ontrigger both lead to
 * CrashDetection::hit, which goes by the other object's tag. The result leaves through
 * FailureCause, a saved preference and two class-wide flags that tell water from scenery.
 * planeCrash lets just one tagged hit through, while explodeOnce and forceAp guard the blast and
 * the push.
 */
#include "game/mission/collisionDetect.h"

#include "game/audio/PlaySound.h"
#include "game/cameras/SmoothFollowPlane.h"
#include "game/flight/FailureCause.h"
#include "game/mission/Game_Manager.h"
#include "game/state/Profile.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scenes.h"

namespace td {

namespace {
// The body is fetched once the airplane is placed; a hit on scenery freezes it a little later.
constexpr float kArmDelay = 1.1f;
constexpr float kFreezeDelay = 0.6f;
}  // namespace

template <class Self>
void CrashDetection::describe_shared(ClassBuilder<Self>& c) {
    c.field("planeObj", &CrashDetection::planeObj)
        .required()
        .template needs<Rigidbody>()
        .template needs<BoxCollider>();
    c.field("cameraHelper", &CrashDetection::cameraHelper).required();
    c.field("plane_Shadow", &CrashDetection::plane_Shadow).required();
    c.field("planeRgb", &CrashDetection::planeRgb);
    c.field("forceAp", &CrashDetection::forceAp);
    c.field("explosionEffect", &CrashDetection::explosionEffect);
    c.field("explodeOnce", &CrashDetection::explodeOnce);
    c.field("planeCrash", &CrashDetection::planeCrash);
    c.field("waterImpact", &CrashDetection::waterImpact);
    c.field("sF", &CrashDetection::sF).required();

    c.op("setActive", &CrashDetection::setActive);
    c.op("destroyMessage", &CrashDetection::destroyMessage);
    c.op("applyForce", &CrashDetection::applyForce);
    c.op("getColliders", &CrashDetection::getColliders);
    c.op("freez_it", &CrashDetection::freez_it);

    c.class_value("isWaterDetected", &Self::isWaterDetected, false);
    c.class_value("environment_collision", &Self::environment_collision, false);
}

void collisionDetect::describe(ClassBuilder<collisionDetect>& c) {
    describe_shared(c);
}

void ontrigger::describe(ClassBuilder<ontrigger>& c) {
    describe_shared(c);
}

void CrashDetection::started() {
    invoke(&CrashDetection::setActive, kArmDelay);
    scenery_flag() = false;
}

void CrashDetection::setActive() {
    planeRgb = planeObj->get_component<Rigidbody>();
}

// Fetches the body on demand, so a hit before setActive's delayed call can still use it. The
// result may be null, and callers test it.
Rigidbody* CrashDetection::body() {
    if (!planeRgb) setActive();
    return planeRgb.get();
}

void collisionDetect::collision_enter(Collision& c) {
    if (c.object) hit(*c.object);
}

void ontrigger::trigger_enter(Collider& other) {
    hit(other.object());
}

void CrashDetection::hit(Object& other) {
    // Objects with neither tag leave planeCrash unset, so touching them does not use up the one
    // crash.
    if (planeCrash) return;
    Prefs& prefs = runtime().prefs();
    if (other.tag == "Environment") {
        planeCrash = true;
        fail_step();
        prefs.set_int(profile::kFailed, 1);
        water_flag() = false;
        scenery_flag() = true;
        if (Rigidbody* b = body()) b->useGravity = true;
        // explodeOnce is also a scene field: where it is set to false, a scenery hit still fails
        // the mission but skips the blast, the push and the sound.
        if (explodeOnce) {
            destroyMessage();
            explodeOnce = false;
            if (sF) sF->set_enabled(false);
            applyForce(3000);
            if (PlaySound::instance) PlaySound::instance->PlayCrashSound();
            place_copy(explosionEffect, 0.1f);
            plane_Shadow->set_active(false);
        }
    } else if (other.tag == "Water") {
        // Water does not go through fail_step: the box keeps its trigger setting and no freeze is
        // scheduled, so gravity and the push go on moving the body.
        destroyMessage();
        planeCrash = true;
        getColliders();
        FailureCause::fail(FailureCause::kSea);
        prefs.set_int(profile::kFailed, 1);
        water_flag() = true;
        if (Rigidbody* b = body()) b->useGravity = true;
        applyForce(5000);
        place_copy(waterImpact, 0.3f);
        plane_Shadow->set_active(false);
    }
}

void CrashDetection::fail_step() {
    FailureCause::fail(FailureCause::kTerrain);
    // A trigger box passes through things; made solid, it can meet the scenery during the 0.6 s
    // before the freeze.
    if (auto* box = planeObj->get_component<BoxCollider>()) box->isTrigger = false;
    invoke(&CrashDetection::freez_it, kFreezeDelay);
}

void CrashDetection::destroyMessage() {
    // The message is sent by name, so a renamed handler on planeObj needs this string changed with
    // it.
    send_message(*planeObj, "planecontroller_destroy");
}

void CrashDetection::applyForce(int aplyF) {
    if (!forceAp) return;
    forceAp = false;
    // Along the world's forward axis, whatever the heading.
    if (Rigidbody* b = body()) b->add_force(Vec3{0, 0, 1} * float(aplyF), ForceMode::Force);
}

void CrashDetection::getColliders() {
    // All of the helper's boxes are switched off, but just one capsule.
    for (auto* box : cameraHelper->get_components<BoxCollider>())
        box->set_enabled(false);
    if (auto* capsule = cameraHelper->get_component<CapsuleCollider>()) capsule->set_enabled(false);
    if (sF) sF->set_enabled(false);
}

void CrashDetection::freez_it() {
    if (auto* b = planeObj->get_component<Rigidbody>()) b->freeze_all();
}

// The copy stands at the airplane's position, raised along world y, but takes its rotation from
// the object that carries this component. An unset effect places nothing.
void CrashDetection::place_copy(const std::shared_ptr<Prefab>& effect, float raise) {
    if (!effect) return;
    instantiate(runtime(), *effect, planeObj->position() + Vec3{0, raise, 0}, object().rotation());
}

}  // namespace td
