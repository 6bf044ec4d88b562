// Crash detection on a flying airplane: scenery and water ahead of it in a small physics scene,
// hit the way a player would hit them, by flying into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/cameras/SmoothFollowPlane.h"
#include "game/state/Profile.h"
#include "platform/audio/AudioClip.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshAsset.h"
#include "platform/scene/Scenes.h"
#include "tests/game/flight/FlightWorld.h"

namespace td::testing {
namespace {

int times_played(const std::string& sound) {
    return int(std::count(PlaySound::played.begin(), PlaySound::played.end(), sound));
}

// The flight fixture's airplane as the mission scenes build it: its root is the body with the
// solid box and carries the crash behaviour (T), beside a camera helper, the shadows' parent
// and a follow camera outside the airplane. It flies east at height 20.
template <class T>
struct CrashWorld : FlightWorld {
    Rigidbody* rig = nullptr;
    Object* helper = nullptr;
    Object* shadows = nullptr;
    SmoothFollowPlane* follow = nullptr;
    T* crash = nullptr;

    CrashWorld() : FlightWorld(setup()) {
        rig = &plane->add_component<Rigidbody>();
        rig->useGravity = false;
        rig->mass = 20;
        plane->add_component<BoxCollider>().size = {4, 1, 4};
        helper = &w.make(*plane, "CameraHelper");
        helper->layer = 2;
        helper->set_local_position({0, 3, -10});
        helper->add_component<Rigidbody>().isKinematic = true;
        helper->add_component<BoxCollider>().isTrigger = true;
        helper->add_component<CapsuleCollider>().isTrigger = true;
        shadows = &w.make(*plane, "Shadows");
        Object& cam = w.make("FollowCamera");
        follow = &cam.add_component<SmoothFollowPlane>();
        follow->all_target = {plane};
        Object& sound = w.make("SoundManager");
        sound.add_component<PlaySound>();
        // The effects are the game's own prefabs.
        install_scenes(w.runtime, std::make_shared<SceneList>());
        add_audio_loader(w.assets);
        add_mesh_loader(w.assets);

        crash = &plane->add_component<T>();
        crash->planeObj = plane;
        crash->cameraHelper = helper;
        crash->plane_Shadow = shadows;
        crash->explosionEffect = w.assets.get<Prefab>("prefabs/Explosion.json");
        crash->waterImpact = w.assets.get<Prefab>("prefabs/Splash.json");
        crash->sF = follow;
    }
    static AirplaneSetup setup() {
        return {.position = {0, 20, 0},
                .euler = {0, 90, 0},
                .isFly = true,
                .throttle = 0.5f,
                .physics = true};
    }

    Object& block(const std::string& tag, Vec3 at, Vec3 size, bool trigger = false) {
        Object& o = w.make(tag + "Block");
        o.tag = tag;
        o.set_position(at);
        auto& c = o.add_component<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    Object* root(const std::string& name) const {
        for (auto& r : w.runtime.roots())
            if (r->name == name) return r.get();
        return nullptr;
    }
    bool frozen() const {
        return rig->freezePositionX && rig->freezePositionY && rig->freezePositionZ &&
               rig->freezeRotationX && rig->freezeRotationY && rig->freezeRotationZ;
    }
    int failed_saved() { return w.runtime.prefs().get_int(profile::kFailed); }
    // Steps until the mission fails; the game time of the crash.
    double crash_time() {
        EXPECT_TRUE(step_until([] { return Game_Manager::isFailed; }, 600));
        return w.runtime.time().game_time;
    }
};

// Before and after the body is looked up 1.1 s in: a crash must never be lost.
TEST(CrashDetection, ScenerySetsTheCrashAndFreezesTheAirplane) {
    for (float face : {4.0f, 12.0f}) {
        CrashWorld<collisionDetect> f;
        f.block("Environment", {face + 2, 20, 0}, {4, 10, 10});
        collisionDetect::isWaterDetected = true;  // from an earlier mission
        const double t = f.crash_time();
        EXPECT_EQ(t < 1.1, face < 8) << face;

        EXPECT_EQ(f.failed_saved(), 1);
        EXPECT_TRUE(collisionDetect::environment_collision);
        EXPECT_FALSE(collisionDetect::isWaterDetected);
        EXPECT_TRUE(f.rig->useGravity);
        EXPECT_EQ(times_played("PlayCrashSound"), 1);
        EXPECT_FALSE(f.shadows->active_self());
        EXPECT_FALSE(f.follow->is_enabled());
        // The crash camera, through the message to the flight model.
        for (Camera* c : f.cameras)
            EXPECT_FALSE(c->is_enabled());
        EXPECT_TRUE(f.heli->mCameraObj->is_enabled());
        // The explosion, 0.1 above the airplane, and the camera helper left alone.
        Object* boom = f.root("Explosion");
        ASSERT_NE(boom, nullptr);
        EXPECT_NEAR(boom->position().y, f.plane->position().y + 0.1f, 0.05f);
        EXPECT_TRUE(f.helper->get_component<BoxCollider>()->is_enabled());

        // One push of 3000 along the world's +z, whatever the heading: 3 units/s at mass 20.
        f.step(3);
        EXPECT_NEAR(f.rig->velocity().z, 3, 0.3) << face;
        EXPECT_FALSE(f.frozen());
        f.step_seconds(0.6);
        EXPECT_TRUE(f.frozen());
        const Vec3 at = f.plane->position();
        f.step_seconds(1);
        EXPECT_EQ(f.plane->position(), at);
        EXPECT_EQ(times_played("PlayCrashSound"), 1);
    }
}

TEST(CrashDetection, WaterSplashesAndLeavesTheAirplaneToPhysics) {
    CrashWorld<collisionDetect> f;
    f.block("Water", {8, 20, 0}, {4, 10, 10});
    f.step();  // scene start clears the scenery flag
    collisionDetect::environment_collision = true;
    f.crash_time();
    EXPECT_TRUE(collisionDetect::environment_collision) << "only a hit on scenery writes it";

    EXPECT_EQ(f.failed_saved(), 1);
    EXPECT_TRUE(collisionDetect::isWaterDetected);
    EXPECT_TRUE(f.rig->useGravity);
    EXPECT_EQ(times_played("PlayCrashSound"), 0);
    EXPECT_FALSE(f.shadows->active_self());
    EXPECT_FALSE(f.follow->is_enabled());
    EXPECT_TRUE(f.heli->mCameraObj->is_enabled());
    for (auto* box : f.helper->get_components<BoxCollider>())
        EXPECT_FALSE(box->is_enabled());
    EXPECT_FALSE(f.helper->get_component<CapsuleCollider>()->is_enabled());
    Object* spray = f.root("Splash");
    ASSERT_NE(spray, nullptr);
    EXPECT_NEAR(spray->position().y, f.plane->position().y + 0.3f, 0.05f);
    EXPECT_EQ(f.root("Explosion"), nullptr);

    f.step(2);
    EXPECT_NEAR(f.rig->velocity().z, 5, 0.5) << "5000 at mass 20";
    f.step_seconds(1);
    EXPECT_FALSE(f.frozen());
}

TEST(CrashDetection, AfterTheFirstCrashEverythingElseIsIgnored) {
    // The hill, then the sea just under the falling airplane.
    CrashWorld<collisionDetect> f;
    f.block("Environment", {6, 20, 0}, {4, 10, 10});
    f.block("Water", {0, 18.7f, 0}, {40, 1, 40});
    f.crash_time();
    f.step_seconds(1);
    EXPECT_TRUE(collisionDetect::environment_collision);
    EXPECT_FALSE(collisionDetect::isWaterDetected);
    EXPECT_EQ(f.root("Splash"), nullptr);
    EXPECT_TRUE(f.helper->get_component<CapsuleCollider>()->is_enabled());
    EXPECT_EQ(times_played("PlayCrashSound"), 1);
}

TEST(CrashDetection, TheTriggerVariantKeepsItsOwnRecord) {
    CrashWorld<ontrigger> f;
    f.block("Water", {8, 20, 0}, {4, 10, 10}, true);
    f.crash_time();
    f.step();
    EXPECT_TRUE(ontrigger::isWaterDetected);
    EXPECT_FALSE(collisionDetect::isWaterDetected) << "the manager's banner flag is untouched";
    EXPECT_EQ(f.failed_saved(), 1);
    EXPECT_NE(f.root("Splash"), nullptr);
}

}  // namespace
}  // namespace td::testing
