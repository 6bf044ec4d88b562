// The HUD's route readouts in a small mission: the airplane at the origin, a camera behind it
// looking along +z, and a route of four markers (the third and fourth hidden at first) that
// ends at a landing zone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/mission/Follow_Checkpoints.h"
#include "game/mission/RouteGuide.h"
#include "platform/physics/Collider.h"
#include "platform/render/SceneComponents.h"
#include "platform/ui/Canvas.h"
#include "tests/game/mission/MissionFixture.h"

namespace td::testing {
namespace {

// Builds a mission with a camera, four markers and a HUD, then checks what RouteGuide writes and
// shows after a step. The constructor wires the guide to the route, landing zone, texts and
// pointer, and runs one step so the readouts are filled before a test reads them. Tests then
// change the scene, by collecting markers through fly_through or by moving one, and step again
// before reading. The airplane never moves, so distances are always taken from the origin.
struct RouteScene {
    MissionWorld m;
    std::vector<Object*> markers;
    Object* landing = nullptr;
    Object* pointer = nullptr;
    Text* counter = nullptr;
    Text* distance = nullptr;
    RouteGuide* guide = nullptr;

    RouteScene() {
        m.build();
        Object& cam = m.w.make("Camera");
        cam.set_position({0, 2, -10});
        cam.add_component<Camera>();
        Object& route = m.w.make("Route");
        auto& fc = route.add_component<Follow_Checkpoints>();
        const Vec3 at[] = {{0, 2, 300}, {0, 2, 600}, {0, 2, 900}, {0, 2, 1200}};
        for (int i = 0; i < 4; ++i) {
            Object& mk = m.w.make(route, "Marker" + std::to_string(i + 1));
            mk.set_position(at[i]);
            mk.add_component<destroy_this>().this_number = i;
            // Markers 0 and 1 start shown, 2 and 3 hidden, so the route has entries that are not
            // yet visible but still count in the total.
            mk.set_active(i < 2);
            markers.push_back(&mk);
            fc.checkpoints.emplace_back(&mk);
        }
        landing = &m.w.make("LandingZone");
        landing->set_position({0, 1, 1500});
        Object& hud = m.w.make("HUD");
        hud.add_component<RectTransform>();
        counter = &m.w.make(hud, "Counter").add_component<Text>();
        distance = &m.w.make(hud, "Distance").add_component<Text>();
        pointer = &m.w.make(hud, "Pointer");
        pointer->add_component<RectTransform>();
        guide = &hud.add_component<RouteGuide>();
        guide->route = &fc;
        guide->landing = landing;
        guide->counter = counter;
        guide->distance = distance;
        guide->pointer = pointer;
        // Set between the test distances: a target 300 away is near, one 900 away is far.
        guide->far = 400;
        m.step();
    }

    // The airplane flies through a marker: its trigger meets the airplane's collider.
    void fly_through(int i) {
        // Calls the trigger handler directly instead of moving the airplane. The index must be of
        // a marker still in the scene, since the pointers in markers are not cleared on removal.
        Object& plane = *m.planes[0];
        plane.tag = "Player";
        if (!plane.get_component<BoxCollider>()) plane.add_component<BoxCollider>();
        markers[i]->get_component<destroy_this>()->trigger_enter(
            *plane.get_component<BoxCollider>());
        m.step();
    }
};

TEST(RouteGuide, CountsTheCollectedMarkersAndMeasuresToTheNextShownOne) {
    RouteScene s;
    EXPECT_EQ(s.counter->text, "0 / 4");
    EXPECT_EQ(s.guide->next_marker, 0);
    // Measured from the airplane: from the camera at z -10 it would be 310. The 2 units of height
    // add under 0.01.
    EXPECT_EQ(s.distance->text, "300 m");

    s.fly_through(0);
    // The collected marker stays a second before it goes; the next one is already the target.
    EXPECT_EQ(s.counter->text, "1 / 4");
    EXPECT_EQ(s.guide->next_marker, 1);
    EXPECT_EQ(s.distance->text, "600 m");

    // Outlasts the second a collected marker stays, so the total of 4 is then read with one marker
    // removed.
    s.m.step_seconds(1.1);  // the collected marker is gone
    s.fly_through(1);
    s.fly_through(2);
    s.fly_through(3);
    EXPECT_EQ(s.counter->text, "4 / 4") << "the route's length survives its removed markers";
    EXPECT_EQ(s.guide->next_marker, -1);
    EXPECT_EQ(s.distance->text, "1500 m") << "the landing zone comes after the last marker";
}

TEST(RouteGuide, ThePointerShowsForATargetOffTheScreenOrFarAndStaysInsideTheFreeBand) {
    struct Case {
        const char* what;
        Vec3 target;
        bool shown;
    };
    // The last two targets are about 200 and 300 away, under the limit of 400, so only being off
    // the screen can show the pointer.
    const Case cases[] = {
        {"near, ahead", {0, 2, 300}, false},
        {"far, ahead", {0, 2, 900}, true},
        {"near, behind the camera", {0, 2, -200}, true},
        {"near, off to the right", {300, 2, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteScene s;
        // With nothing collected, marker 0 is the next target.
        s.markers[0]->set_position(c.target);
        s.m.step();
        EXPECT_EQ(s.pointer->active_self(), c.shown);
        if (!c.shown) continue;
        const Rect r = ui_frame(*s.pointer, 1280, 720).rect_px();
        const Vec2 p = r.center();
        // The pointer's centre is checked, with half a pixel of tolerance; y grows upwards, so
        // bottom bounds the low side.
        EXPECT_GE(p.x, s.guide->edge - 0.5f);
        EXPECT_LE(p.x, 1280 - s.guide->edge + 0.5f);
        EXPECT_GE(p.y, s.guide->bottom - 0.5f);
        EXPECT_LE(p.y, 720 - s.guide->top + 0.5f);
    }
}

}  // namespace
}  // namespace td::testing
