// The airplane's surroundings: the ground probe, the landing zone, the off-route volumes and
// the mission area, in small scenes with real colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/physics/Collider.h"
#include "tests/game/flight/FlightWorld.h"

namespace td::testing {
namespace {

int times_played(const std::string& sound) {
    return int(std::count(PlaySound::played.begin(), PlaySound::played.end(), sound));
}

Object& box(TestWorld& w, const std::string& name, Vec3 at, Vec3 size, const std::string& tag,
            bool trigger = false) {
    Object& o = w.make(name);
    o.tag = tag;
    o.set_position(at);
    auto& c = o.add_component<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
}

// ---- the probe ----

struct ProbeWorld {
    TestWorld w;
    Object* probe;
    explicit ProbeWorld(Vec3 at) {
        register_everything(w.registry);
        w.registry.reset_class_values();
        install_physics(w.runtime);
        // A roof of scenery over the sea, both to the east of x = 50 free.
        box(w, "Roof", {0, 5, 0}, {20, 1, 20}, "Environment");
        box(w, "Sea", {0, -1, 0}, {200, 2, 200}, "Water");
        box(w, "Zone", {0, 10, 0}, {20, 4, 20}, "landstay", true);  // rays pass triggers
        probe = &w.make("Probe");
        probe->set_position(at);
        probe->add_component<rayCast>();
    }
};

TEST(Probe, TheNearestSolidHitDecidesAndAMissKeepsTheLastAnswer) {
    struct Case {
        const char* name;
        Vec3 at;
        bool before, after;
    };
    const Case cases[] = {
        {"scenery above water clears it", {0, 20, 0}, true, false},
        {"open water sets it", {60, 20, 0}, false, true},
        {"nothing below keeps true", {500, 20, 0}, true, true},
        {"nothing below keeps false", {500, 20, 0}, false, false},
    };
    for (const Case& c : cases) {
        ProbeWorld p(c.at);
        p.w.step();  // scene start clears the reading
        EXPECT_FALSE(rayCast::isWater) << c.name;
        rayCast::isWater = c.before;
        p.w.step_seconds(0.45);
        EXPECT_EQ(rayCast::isWater, c.before) << c.name << ": the first probe is 0.5 s in";
        p.w.step_seconds(0.1);
        EXPECT_EQ(rayCast::isWater, c.after) << c.name;
    }
}

TEST(Probe, CastsAlongItsOwnDownAxisAndRestsOnceTheMissionFailed) {
    // Turned on its side above the roof, it looks sideways past everything: a miss.
    ProbeWorld side({0, 20, 0});
    side.probe->set_euler({0, 0, 90});
    side.w.step();
    rayCast::isWater = true;
    side.w.step_seconds(1.1);
    EXPECT_TRUE(rayCast::isWater);

    ProbeWorld failed({60, 20, 0});
    failed.w.step();
    MissionFlags::isFailed = true;
    failed.w.step_seconds(1.1);
    EXPECT_FALSE(rayCast::isWater) << "open water below, but the probe rests";
    MissionFlags::isFailed = false;
    failed.w.step_seconds(0.5);
    EXPECT_TRUE(rayCast::isWater);
}

// ---- zones ----

// The flight fixture with a physics world: the airplane root gets the kinematic body and the
// trigger-reaching collider the real airplane has, and a sound manager records the cues.
struct ZoneWorld : FlightWorld {
    explicit ZoneWorld(AirplaneSetup s = {}) : FlightWorld(with_physics(s)) {
        plane->add_component<Rigidbody>().isKinematic = true;
        plane->add_component<BoxCollider>().size = {4, 1, 4};
        w.make("SoundManager").add_component<PlaySound>();
    }
    static AirplaneSetup with_physics(AirplaneSetup s) {
        s.physics = true;
        return s;
    }
    Object& landing_zone(Vec3 at, Vec3 size) { return box(w, "Zone", at, size, "landstay", true); }
};

TEST(LandingZone, StoppingInsideLandsOnceAndCompletesLater) {
    for (bool gear : {true, false}) {
        // Just short of the zone, rolling in at 0.2 with the throttle closed.
        ZoneWorld f;
        f.landing_zone({0, 2, 33}, {20, 8, 60});
        f.step();
        f.set_field("isLandingGear", gear);
        f.set_field("speed", 0.2);
        f.step_seconds(1);
        EXPECT_EQ(times_played("PlayBrakeSound"), gear ? 1 : 0) << "the touchdown cue needs gear";

        // The zone's physics step sees the speed the frame before it left.
        float seen = f.heli->current_speed();
        for (int i = 0; i < 600 && HeliController::islanded_Success; ++i) {
            seen = f.heli->current_speed();
            f.step();
        }
        EXPECT_FALSE(HeliController::islanded_Success) << "gear " << gear;
        EXPECT_LE(seen, 0.1f);
        EXPECT_GT(seen, 0.1f - 2 * 0.2f * 0.1f / 60) << "the first physics step at or below 0.1";
        EXPECT_EQ(times_played("PlayLandedSuccessfullySound"), 1);
        for (Camera* c : f.cameras)
            EXPECT_FALSE(c->is_enabled());
        Camera* landing = f.heli->missionCompleteCamera.get();
        EXPECT_TRUE(landing->is_enabled());
        EXPECT_EQ(landing->object().parent(), nullptr) << "left standing where it was";

        f.step_seconds(1.3);
        EXPECT_FALSE(MissionFlags::isComplete);
        f.step_seconds(0.2);
        EXPECT_TRUE(MissionFlags::isComplete);
        EXPECT_TRUE(f.heli->mission_done());
        f.step_seconds(2);
        EXPECT_EQ(times_played("PlayLandedSuccessfullySound"), 1) << "once per mission";
    }
}

TEST(OffRouteVolume, AlertsWhileInsideAndRestartsTheCountdownOnLeaving) {
    ZoneWorld f({.position = {0, 40, 0}, .isFly = true, .throttle = 0.5f});
    Object& wall = box(f.w, "Wall", {0, 40, 12}, {30, 30, 10}, "box_Trig", true);
    f.heli->counter_text->text = "09";
    f.step();
    Object* alert = f.heli->alert_for_route.get();
    f.step_until([&] { return alert->active_self(); }, 300);
    EXPECT_TRUE(alert->active_self());
    EXPECT_EQ(times_played("PlayOutOfRouteSound"), 1);
    f.step();
    EXPECT_EQ(f.heli->counter_text->text, "") << "cleared while inside";

    f.step_until([&] { return !alert->active_self(); }, 600);
    EXPECT_FALSE(alert->active_self()) << "hidden on leaving";
    EXPECT_EQ(f.heli->route_count_down(), 10);
    EXPECT_GT(f.plane->position().z, wall.position().z) << "flown through it";
}

TEST(OffRouteVolume, TheBoundCountdownFailsTheMissionAtZero) {
    ZoneWorld f;
    f.step();
    f.heli->alert_for_route->set_active(true);
    // As a scene binding it would: once per frame.
    for (int i = 0; i < 60 * 9 + 5 && !MissionFlags::isFailed; ++i) {
        f.w.runtime.call(*f.heli, "boundry_timer");
        f.step();
    }
    EXPECT_TRUE(MissionFlags::isFailed);
    EXPECT_EQ(f.heli->route_count_down(), 0);
    EXPECT_EQ(f.heli->counter_text->text, "00");
    EXPECT_FALSE(f.heli->alert_for_route->active_self());
}

// ---- the mission area ----

struct AreaCase {
    const char* scene;
    int radius;
    bool checked;
};

TEST(MissionArea, ARadiusOfZeroCountsEveryPlaceAsOutsideExceptOnTheLongHaul) {
    const AreaCase cases[] = {
        {"Level1", 0, true}, {"Level5", 0, true}, {"Level9", 0, false}, {"Level9", 10, false}};
    for (const AreaCase& c : cases) {
        FlightWorld f({.scene = c.scene});
        f.set_field("boundry_val", c.radius);
        f.step_seconds(2);
        EXPECT_EQ(f.heli->time_outside_area() > 0, c.checked) << c.scene << " " << c.radius;
        EXPECT_EQ(f.heli->counter_val->is_enabled(), c.checked) << c.scene;
    }
}

TEST(MissionArea, TimeOutsideAddsUpOverExcursionsUntilTheMissionFails) {
    FlightWorld f({.position = {300, 2, 0}});
    f.set_field("boundry_val", 100);
    Text* label = f.heli->counter_val.get();
    f.step();

    // One frame time per 0.1 s sample: a sixth of the clock at 60 frames per second.
    f.step_seconds(3);
    const float first = f.heli->time_outside_area();
    EXPECT_NEAR(first, 30 / 60.0f, 2 / 60.0f);
    EXPECT_TRUE(label->is_enabled());

    f.plane->set_position({0, 2, 0});
    f.step_seconds(3);
    EXPECT_EQ(f.heli->time_outside_area(), first) << "inside: kept, not reset";
    EXPECT_FALSE(label->is_enabled());

    f.plane->set_position({0, 2, -150});
    f.step_seconds(2);
    EXPECT_GT(f.heli->time_outside_area(), first + 0.3f) << "carries on from where it was";
    EXPECT_TRUE(label->is_enabled()) << "still below 1: shown again";

    f.step_until([&] { return f.heli->time_outside_area() >= 1.05f; });
    EXPECT_EQ(label->text, "Move Back To Mission");
    f.step_until([&] { return f.heli->time_outside_area() >= 2.05f; });
    EXPECT_EQ(label->text, "Mission Will Be Failed In Few Seconds ");
    EXPECT_FALSE(MissionFlags::isFailed);

    // Back inside once more: hidden, and the next excursion (at 2 and more) only rewrites it.
    f.plane->set_position({0, 2, 0});
    f.step_seconds(0.3);
    EXPECT_FALSE(label->is_enabled());
    f.plane->set_position({0, 2, 150});
    EXPECT_TRUE(f.step_until([&] { return MissionFlags::isFailed; }, 60 * 30));
    EXPECT_GT(f.heli->time_outside_area(), 5);
    EXPECT_EQ(label->text, "Mission Failed ");
    EXPECT_FALSE(label->is_enabled()) << "an excursion that starts past 1 never shows it";
}

}  // namespace
}  // namespace td::testing
