#pragma once
// The HUD's route readouts: which marker comes next, how many of the route's markers are
// collected ("2 / 4") and how far the next one is ("350 m"). A large arrow in the HUD points
// the way to it as the camera sees it, and when the next marker is off the screen or far away
// an edge pointer stands at the screen's edge on the side where it lies. After the last marker
// the landing zone is the next target.
//
// The next marker is the first entry of the route that is shown and not yet collected (a
// collected marker stays a second before it goes). Screen positions come from the camera that
// draws; the pointer keeps inside the HUD's free band, clear of the top row of controls and
// of the bottom instruments.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

class Camera;
class Follow_Checkpoints;
class Text;

// Which way a world point lies on the screen, from the screen's centre (pixels, lower-left
// origin; a point behind the camera comes out on the side it would be turned to).
// `on_screen` says whether it is in front and inside the screen; `at` is where it is drawn.
Vec2 screen_way(const Camera& cam, Vec3 world, int w, int h, bool& on_screen, Vec2& at);
// Degrees counter-clockwise from straight up, as the HUD turns its images.
float screen_angle(Vec2 way);

class RouteGuide : public Behaviour {
public:
    // Scene references.
    Ref<Follow_Checkpoints> route;  // the mission's markers
    Ref<Object> landing;            // the landing zone: the target after the last marker
    Ref<Text> counter;              // "collected / total"
    Ref<Text> distance;             // metres to the next target
    Ref<Object> arrow;              // a HUD image turned toward the next target
    Ref<Object> pointer;            // a HUD image held at the screen's edge
    // Scene values.
    float far = 400;     // beyond this the pointer shows even when on screen
    float edge = 70;     // pointer's distance from the side edges, canvas units
    float top = 150;     // ... from the top edge (the top row of controls)
    float bottom = 260;  // ... from the bottom edge (the instruments)
    // Run-time state.
    int collected = 0;        // markers collected so far
    int total = 0;            // markers on the route
    int next_marker = -1;     // route entry of the next marker; -1 once all are collected
    float next_distance = 0;  // to the next target, scene units
    bool pointer_shown = false;

    static void describe(ClassBuilder<RouteGuide>& c);
    void late_frame() override;

private:
    const Object* next_target();
    void show_pointer(Vec2 toward_px, Vec2 centre_px, bool on_screen, Vec2 target_px);
};

}  // namespace td
