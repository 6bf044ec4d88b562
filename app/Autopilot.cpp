// The bot: seeing, fingers, the frame and the report. The mission and its steering are in
// AutopilotFlight.cpp, the campaign in AutopilotCampaign.cpp.
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/AutopilotParts.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace td {

using namespace autopilot;

// ---- construction ---------------------------------------------------------------------------

Autopilot::Autopilot(Runtime& rt, Input& input, ControlPaths paths, AutopilotSettings settings)
    : rt_(rt), input_(input), paths_(std::move(paths)), settings_(settings) {
    campaign_ = !is_level_scene(rt_.scene_name);
    rt_.log().info(std::string("autopilot: ") +
                   (campaign_ ? "playing the campaign" : "flying " + rt_.scene_name));
}

// ---- seeing ---------------------------------------------------------------------------------

bool Autopilot::shown(const std::string& path) const {
    const Object* o = rt_.find_path(path);
    return o && o->shown() && !o->removal_pending();
}

Autopilot::View Autopilot::look() const {
    View v;
    if (Object* planes = rt_.find_path("/Airplanes"))
        for (auto& c : planes->children())
            if (c->name.starts_with("Plane") && c->shown()) v.plane = c.get();
    if (v.plane) {
        v.pos = v.plane->position();
        v.fwd = v.plane->forward();
    }
    // The readout shows speed x 280 / 1.5.
    if (const Object* t = rt_.find_path(kSpeedText))
        if (const Text* text = t->get_component<Text>())
            v.speed = float(std::atof(text->text.c_str())) * 1.5f / 280.0f;
    v.flying = shown(kGamePlay) && shown(paths_.joystick);
    return v;
}

float Autopilot::ground_at(float x, float z) const {
    // The hills, buildings and ships as drawn: the first solid thing under a point high above.
    PhysicsWorld* physics = physics_of(rt_);
    if (!physics) return 0;
    const auto hit = physics->raycast({x, 400, z}, {0, -1, 0}, 500);
    return hit ? std::max(hit->point.y, 0.0f) : 0.0f;
}

float Autopilot::ground_ahead(const View& v, Vec3 dir, float distance) const {
    float top = ground_at(v.pos.x, v.pos.z);
    const Vec3 d = flat(dir);
    for (float s = 20; s <= distance; s += 20)
        top = std::max(top, ground_at(v.pos.x + d.x * s, v.pos.z + d.z * s));
    return top;
}

int Autopilot::fuel_left_seen() const {
    // The needle sweeps from full towards empty over the step marks: the marks still ahead of
    // it are the steps left, as the gauge reads.
    const Object* steps = rt_.find_path(kFuelSteps);
    const Object* needle = rt_.find_path(kFuelNeedle);
    if (!steps || !steps->shown() || !needle || !needle->shown()) return -1;
    const float at = wrap180(needle->local_euler().z);
    int left = 0;
    for (auto& c : steps->children())
        if (c->shown() && wrap180(c->local_euler().z) > at + 1) ++left;
    return left;
}

// ---- fingers --------------------------------------------------------------------------------

bool Autopilot::reaches(const std::string& path, Vec2 at) const {
    Object* o = rt_.find_path(path);
    if (!o || !o->shown() || o->removal_pending()) return false;
    const Time& t = rt_.time();
    if (at.x < 0 || at.y < 0 || at.x >= float(t.screen_width) || at.y >= float(t.screen_height))
        return false;  // off the screen: on a page of a carousel not scrolled to
    if (const ScreenImage* img = o->get_component<ScreenImage>()) return img->hit_test(at);
    // The touch must land on this control, not on something drawn over it.
    const UiSystem* ui = rt_.module<UiSystem>();
    Object* hit = ui ? ui->hit(rt_, at) : nullptr;
    while (hit && hit != o)
        hit = hit->parent();
    return hit == o;
}

bool Autopilot::press(Finger& f, const std::string& path, Vec2 at) {
    if (!reaches(path, at)) return false;
    input_.press_finger(f.id, at);
    checks_.push_back({path, at});
    f.down = true;
    f.path = path;
    ++presses_[path];
    return true;
}

void Autopilot::release(Finger& f) {
    if (f.down) input_.release_finger(f.id);
    f.down = false;
}

bool Autopilot::tap(const std::string& path, double settle) {
    // Only a control that has been shown a moment: one still sliding in is not there yet.
    if (!shown(path)) {
        first_shown_.erase(path);
        return false;
    }
    const double since = first_shown_.emplace(path, scene_time_).first->second;
    if (scene_time_ - since < kReactSeconds) return false;
    if (tapper_.down || tap_cooldown_ > 0) return false;
    const Object* o = rt_.find_path(path);
    const std::optional<Rect> r = o ? UiSystem::rect_of(*o) : std::nullopt;
    if (!r || !press(tapper_, path, r->center())) return false;
    rt_.log().info("autopilot: tap " + path);
    tap_cooldown_ = settle;
    return true;
}

void Autopilot::set_stick(Vec2 s) {
    stick_want_ = {clamp(s.x, -1.0f, 1.0f), clamp(s.y, -1.0f, 1.0f)};
}

void Autopilot::set_throttle(float v) {
    throttle_want_ = clamp(v, 0.0f, 1.0f);
}

void Autopilot::set_hold(bool on) {
    hold_want_ = on;
}

void Autopilot::lift_all() {
    release(stick_);
    release(throttle_);
    release(hold_);
    throttle_want_.reset();
    hold_want_ = false;
    stick_want_ = {};
}

// ---- the frame ------------------------------------------------------------------------------

void Autopilot::update(float dt) {
    // Last frame's presses have reached the game by now: each must have met its control.
    for (auto& [path, at] : checks_)
        if (!reaches(path, at)) {
            ++hidden_presses_;
            rt_.log().error("autopilot: a press at " + path + " met no shown control");
        }
    checks_.clear();
    if (tapper_.down) release(tapper_);  // a tap: down one frame, up the next
    if (swiper_.down) {
        // A swipe: moved over a few frames, then lifted.
        if (swipe_steps_-- > 0) {
            const Touch* t = input_.touch(swiper_.id);
            const Vec2 at = t ? t->position : swipe_to_;
            input_.move_finger(swiper_.id,
                               at + (swipe_to_ - at) * (1.0f / float(swipe_steps_ + 1)));
        } else {
            release(swiper_);
        }
    }
    tap_cooldown_ = std::max(0.0, tap_cooldown_ - dt);
    if (finished_) {
        lift_all();
        return;
    }

    // A new scene, or the same one loaded again (a restart): its first root is another one.
    Object* root = nullptr;
    for (auto& r : rt_.roots())
        if (!r->keep_across_loads) {
            root = r.get();
            break;
        }
    if (rt_.scene_name != last_scene_ || scene_root_.get() != root) {
        scene_root_ = root;
        stick_rest_.reset();
        first_shown_.clear();
        // A new scene: fingers from the last one are gone with its controls.
        lift_all();
        last_scene_ = rt_.scene_name;
        scene_time_ = 0;
        if (is_level_scene(rt_.scene_name))
            begin_mission();
        else
            flying_plane_ = -1;  // a new menu: its store starts over from the trainer
    }
    scene_time_ += dt;

    if (is_level_scene(rt_.scene_name)) {
        const View v = look();
        mission_time_ += dt;
        dialogs();
        if (phase_ != Phase::Over && v.flying) fly(v, dt);
        if (phase_ != Phase::Over && mission_time_ > settings_.mission_cap_seconds)
            end_mission("timeout");
    } else if (campaign_) {
        menu();
    } else {
        finished_ = true;  // a single mission left its scene
    }
    if (finished_) return;

    // The stick: a finger on the handle's centre, then moved by the wanted offset.
    // A control that has just appeared may still be settling into place: like a player, the
    // bot reaches for the stick a moment after it shows.
    const bool stick_shown = shown(paths_.joystick);
    stick_seen_for_ = stick_shown ? stick_seen_for_ + dt : 0;
    if (!stick_shown || (phase_ == Phase::Over && stick_.down)) {
        release(stick_);
    } else if (stick_seen_for_ < kReactSeconds) {
        release(stick_);
    } else if (Object* j = rt_.find_path(paths_.joystick)) {
        const ScreenImage* img = j->get_component<ScreenImage>();
        if (img && phase_ != Phase::Over) {
            const Rect r = img->pixelInset;
            // Where the handle rests, as first seen: a handle let go of while hidden stays
            // where the finger left it, and the stick reads from that centre, not from it.
            if (!stick_rest_) stick_rest_ = r.center();
            if (!stick_.down) {
                if (press(stick_, paths_.joystick, r.center())) stick_.origin = *stick_rest_;
            } else {
                const Vec2 travel{r.width * paths_.joystick_travel,
                                  r.height * paths_.joystick_travel};
                input_.move_finger(stick_.id, {stick_.origin.x + stick_want_.x * travel.x,
                                               stick_.origin.y + stick_want_.y * travel.y});
            }
        }
    }

    // The throttle: a finger on the handle, dragged to the wanted value, then lifted.
    Object* t = rt_.find_path(paths_.throttle);
    Slider* slider = t && t->shown() ? t->get_component<Slider>() : nullptr;
    if (!slider) {
        release(throttle_);
    } else if (throttle_want_) {
        const float want = *throttle_want_;
        if (!throttle_.down && std::abs(slider->value - want) > 0.01f) {
            // On the handle, a hair inside the track when the handle sits at an end of it.
            const float lo = std::min(slider->minValue, slider->maxValue);
            const float hi = std::max(slider->minValue, slider->maxValue);
            const float inset = (hi - lo) * 0.02f;
            press(throttle_, paths_.throttle,
                  slider->point_for(clamp(slider->value, lo + inset, hi - inset)));
        } else if (throttle_.down) {
            if (std::abs(slider->value - want) <= 0.01f)
                release(throttle_);
            else
                input_.move_finger(throttle_.id, slider->point_for(want));
        }
    }

    // The hold control, pressed for as long as it is wanted.
    if (!hold_want_ || !shown(paths_.hold)) {
        release(hold_);
    } else if (!hold_.down) {
        if (const Object* h = rt_.find_path(paths_.hold))
            if (auto r = UiSystem::rect_of(*h)) press(hold_, paths_.hold, r->center());
    }
}

// ---- the report -----------------------------------------------------------------------------

nlohmann::json Autopilot::report() const {
    nlohmann::json r;
    r["mode"] = campaign_ ? "campaign" : "mission";
    r["missions"] = missions_;
    if (!campaign_) {
        if (!missions_.empty()) {
            r.update(missions_.back());
        } else {
            r["scene"] = scene_;
            r["result"] = "unfinished";
        }
    }
    r["presses"] = presses_;
    r["hidden_presses"] = hidden_presses_;
    r["purchases"] = purchases_;
    if (campaign_) {
        r["start_cash"] = start_cash_;
        r["start_life"] = start_life_;
        r["missions_completed"] = next_level_ - 1;
    }
    return r;
}

}  // namespace td
