/*
 * Finds the next target on the route in each late frame and shows it on the HUD as a count, a
 * distance, a turned arrow and an edge pointer. late_frame drives the rest: next_target picks the
 * object, screen_way turns its position into a pixel direction from the screen's centre, and the
 * arrow and show_pointer both take that direction. next_distance has to be set before show_pointer
 * runs, because it is compared with far there. The collected count comes from Game_Manager, while
 * the next marker is read from the route's own objects.
 */
#include "game/mission/RouteGuide.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/mission/Follow_Checkpoints.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/destroy_this.h"
#include "platform/core/Object.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneComponents.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

namespace td {

void RouteGuide::describe(ClassBuilder<RouteGuide>& c) {
    c.field("route", &RouteGuide::route).required();
    c.field("landing", &RouteGuide::landing);
    c.field("counter", &RouteGuide::counter);
    c.field("distance", &RouteGuide::distance);
    c.field("arrow", &RouteGuide::arrow);
    c.field("pointer", &RouteGuide::pointer).needs<RectTransform>();
    c.field("far", &RouteGuide::far).range(0, 1e6f);
    c.field("edge", &RouteGuide::edge).range(0, 1e4f);
    c.field("top", &RouteGuide::top).range(0, 1e4f);
    c.field("bottom", &RouteGuide::bottom).range(0, 1e4f);
    c.state("collected", &RouteGuide::collected);
    c.state("total", &RouteGuide::total);
    c.state("next_marker", &RouteGuide::next_marker);
    c.state("next_distance", &RouteGuide::next_distance);
    c.state("pointer_shown", &RouteGuide::pointer_shown);
}

// Negating x makes left turns positive: (0, 1) gives 0, (1, 0) gives -90 and (-1, 0) gives 90
// degrees.
float screen_angle(Vec2 d) {
    return std::atan2(-d.x, d.y) * 57.29578f;
}

Vec2 screen_way(const Camera& cam, Vec3 world, int w, int h, bool& on_screen, Vec2& at) {
    const Vec3 s = cam.world_to_screen_point(world, w, h);
    const Vec2 centre{w * 0.5f, h * 0.5f};
    // Behind the camera the projection comes out mirrored through the centre.
    Vec2 way{s.x - centre.x, s.y - centre.y};
    if (s.z <= 0) way = {-way.x, -way.y};
    // A target on the view axis has no direction; straight up stands in, so that one behind the
    // camera still sends the pointer to an edge.
    if (way.x == 0 && way.y == 0) way = {0, 1};
    on_screen = s.z > 0 && s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h;
    // The raw projection is not mirrored back, so `at` has meaning only while on_screen is true.
    at = {s.x, s.y};
    return way;
}

const Object* RouteGuide::next_target() {
    next_marker = -1;
    const Follow_Checkpoints* r = route.get();
    if (!r) return landing.get();
    // A removed marker leaves an empty entry, so the route's length is counted once.
    if (total == 0)
        for (const Ref<Object>& m : r->checkpoints)
            total += m.get() != nullptr;
    for (size_t i = 0; i < r->checkpoints.size(); ++i) {
        const Object* m = r->checkpoints[i].get();
        if (!m || !m->shown()) continue;
        const destroy_this* marker = m->get_component<destroy_this>();
        if (marker && !marker->play_once) continue;  // collected, leaving in a second
        next_marker = int(i);
        return m;
    }
    return landing.get();
}

void RouteGuide::late_frame() {
    const Object* target = next_target();
    collected = std::min(Game_Manager::sprite_obj_count, total);
    if (Text* t = counter.get())
        t->text = std::to_string(collected) + " / " + std::to_string(total);

    const Game_Manager* gm = Game_Manager::instance.get();
    const Object* plane = gm ? gm->chosen_player() : nullptr;
    const Camera* cam = RenderSystem::main_camera(runtime());
    if (!target || !plane) {
        if (Text* t = distance.get()) t->text.clear();
        if (Object* p = pointer.get()) p->set_active(pointer_shown = false);
        return;
    }
    next_distance = (target->position() - plane->position()).length();
    if (Text* t = distance.get()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d m", int(std::lround(next_distance)));
        t->text = buf;
    }
    if (!cam) return;

    const int w = time().screen_width, h = time().screen_height;
    bool on_screen = false;
    Vec2 at;
    const Vec2 toward = screen_way(*cam, target->position(), w, h, on_screen, at);
    if (Object* a = arrow.get()) a->set_local_euler({0, 0, screen_angle(toward)});
    show_pointer(toward, {w * 0.5f, h * 0.5f}, on_screen, at);
}

void RouteGuide::show_pointer(Vec2 toward, Vec2 centre, bool on_screen, Vec2 target_px) {
    Object* p = pointer.get();
    if (!p) return;
    // With far at 400, a visible target 650 away keeps the pointer and one 350 away hides it.
    pointer_shown = !on_screen || next_distance > far;
    p->set_active(pointer_shown);
    if (!pointer_shown || !p->parent()) return;
    const int w = time().screen_width, h = time().screen_height;
    const UiFrame parent = ui_frame(*p->parent(), w, h);
    const Rect area = parent.rect_px();
    const Vec2 u = parent.units_to_px;
    // The free band: clear of the top row of controls, the instruments and the side columns.
    const float x0 = area.x + edge * u.x, x1 = area.x + area.width - edge * u.x;
    const float y0 = area.y + bottom * u.y, y1 = area.y + area.height - top * u.y;
    // Holding the start point inside the band keeps each k below from going negative. std::clamp
    // needs low <= high, so the margins must leave room within the parent.
    const Vec2 c{std::clamp(centre.x, x0, x1), std::clamp(centre.y, y0, y1)};
    Vec2 at = target_px;
    if (!on_screen) {
        // Where the way from the centre leaves the band.
        float k = 1e9f;
        // The smallest k marks the first edge reached. From (960, 540) with x1 1850, y1 930 and
        // toward (400, 100), k is min(2.225, 3.9), which puts the pointer at (1850, 762.5).
        if (toward.x > 0) k = std::min(k, (x1 - c.x) / toward.x);
        if (toward.x < 0) k = std::min(k, (x0 - c.x) / toward.x);
        if (toward.y > 0) k = std::min(k, (y1 - c.y) / toward.y);
        if (toward.y < 0) k = std::min(k, (y0 - c.y) / toward.y);
        at = {c.x + toward.x * k, c.y + toward.y * k};
    }
    // A far target on the screen may lie outside the band, so its position is clamped too.
    at = {std::clamp(at.x, x0, x1), std::clamp(at.y, y0, y1)};
    RectTransform* rt = p->get_component<RectTransform>();
    // With both anchors at the parent's lower-left corner, the position is an offset from there,
    // in canvas units rather than pixels.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {(at.x - area.x) / u.x, (at.y - area.y) / u.y};
    p->set_local_euler({0, 0, screen_angle(toward)});
}

}  // namespace td
