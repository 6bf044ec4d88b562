/*
 * Turns the flight model's growing time outside the area into a yes-or-no state, then drives the
 * arrow and the countdown from it. The state comes from comparing this frame's total with the last
 * one, so the order inside the frame handler matters. Without a chosen airplane the total reads as
 * zero and the guide goes quiet.
 */
#include "game/mission/AreaGuide.h"

#include <algorithm>
#include <cmath>

#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/RouteGuide.h"
#include "game/state/MissionFlags.h"
#include "platform/core/Object.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneComponents.h"
#include "platform/ui/Widgets.h"

namespace td {

void AreaGuide::describe(ClassBuilder<AreaGuide>& c) {
    c.field("arrow", &AreaGuide::arrow);
    c.field("countdown", &AreaGuide::countdown);
    c.field("fail_after", &AreaGuide::fail_after).range(0, 1e6f);
    c.state("outside", &AreaGuide::outside);
    c.state("seconds_left", &AreaGuide::seconds_left);
}

void AreaGuide::late_frame() {
    const Game_Manager* gm = Game_Manager::instance.get();
    const Object* plane = gm ? gm->chosen_player() : nullptr;
    const HeliController* hel = plane ? plane->get_component<HeliController>() : nullptr;
    const float t = hel ? hel->time_outside_area() : 0;
    // The check runs every 0.1 s: a pause of a few of its periods means the airplane is back.
    since_growth = t > last_outside ? 0 : since_growth + dt();
    last_outside = t;
    // Between checks the total stands still for about 0.1 s, so the 0.3 s limit keeps the warning
    // from flickering.
    outside = hel && since_growth < 0.3f && !MissionFlags::isFailed;
    if (Object* a = arrow.get()) a->set_active(outside);
    if (Text* c = countdown.get()) {
        c->text.clear();
        if (outside && dt() > 0) {
            // With a limit of 5, 2 spent and 0.016 s frames, 3 x 0.1 / 0.016 = 18.75 shows as 19.
            seconds_left = std::max(0, int(std::ceil((fail_after - t) * 0.1f / dt())));
            c->text = "FAILS IN " + std::to_string(seconds_left) + " s - TURN BACK";
        }
    }
    const Camera* cam = RenderSystem::main_camera(runtime());
    const Object* centre = hel ? hel->center_object.get() : nullptr;
    Object* a = arrow.get();
    // The arrow is already shown by now; without a camera or centre it keeps its last angle.
    if (!outside || !cam || !centre || !a) return;
    bool on_screen = false;
    Vec2 at;
    const Vec2 way = screen_way(*cam, centre->position(), time().screen_width, time().screen_height,
                                on_screen, at);
    a->set_local_euler({0, 0, screen_angle(way)});
}

}  // namespace td
