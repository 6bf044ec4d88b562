// The bot. Sections:
//   seeing          the airplane, the readouts, markers, the landing zone, the fuel gauge
//   fingers         presses on shown controls only: stick, throttle, hold, taps
//   the mission     phases, the route, the landing, the dialogs
//   steering        heading and height held by small PD loops on the stick
//   the campaign    the menu, the store and the level panel
//   the report
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = 180.0f / kPi;

// The flight model as a player learns it: a full stick turns at about 8.4 degrees a second per
// unit of speed, so every airplane turns on a circle of about 70 units; the stick's y asks for
// up to 15 degrees of pitch.
constexpr float kTurnRatePerSpeed = 16.0f / 1.9f;
constexpr float kTurnRadius = 70.0f;
// The circle a turn from straight flight really flies, the stick's lag included.
constexpr float kTurnCircle = 75.0f;
constexpr float kPitchPerStick = 15.0f;
// The ground roll holds the airplane at this height.
constexpr float kGroundHeight = 2.0f;

// Speeds asked of the throttle on each leg (the flight model's speed follows it slowly).
constexpr float kRouteThrottle = 1.0f;
constexpr float kApproachThrottle = 1.0f;
constexpr float kFinalThrottle = 0.66f;

// The glide path: its angle, the shortest final that leaves room to line up, and where the
// wheels aim (a little below the path, so that they meet the strip by the aim point).
constexpr float kGlideDegrees = 6.0f;
constexpr float kShortestFinal = 130.0f;
constexpr float kAimIntoZone = 35.0f;
constexpr float kBelowPath = 1.5f;

// How far ahead the bot looks at the hills, and how high above them it keeps.
constexpr float kLookAhead = 160.0f;
constexpr float kClearance = 12.0f;

// Further out than this along a marker's line, the airplane first gets onto that line.
constexpr float kFieldFrom = 150.0f;

// A marker counts as flown through within this distance of its centre (its frame is 14 wide).
constexpr float kMarkerHit = 7.0f;

// How long a control has been shown before the bot touches it.
constexpr float kReactSeconds = 0.25f;

const char* kGamePlay = "/HUD/GamePlay";
const char* kSpeedText = "/HUD/GamePlay/Speedometer/SpeedText";
const char* kFuelSteps = "/HUD/GamePlay/FuelGauge/Steps";
const char* kFuelNeedle = "/HUD/GamePlay/FuelGauge/FuelNeedle";
const char* kGearUp = "/HUD/GamePlay/GearHolder/Gear/UnpressedText";
const char* kComplete = "/HUD/CompleteDialog";
const char* kContinue = "/HUD/CompleteDialog/Continue";
const char* kFailed = "/HUD/FailedDialog";
const char* kFailedRestart = "/HUD/FailedDialog/Restart";
const char* kFailedMenu = "/HUD/FailedDialog/Menu";
const char* kPaused = "/HUD/PauseDialog";
const char* kResume = "/HUD/PauseDialog/Resume";
const char* kPausedRestart = "/HUD/PauseDialog/Restart";
const char* kPausedMenu = "/HUD/PauseDialog/Menu";
const char* kFuelOffer = "/HUD/FuelOffer";
const char* kRefuel = "/HUD/FuelOffer/Refuel";
const char* kNoFuel = "/HUD/FuelOffer/Close";
const char* kLifeOffer = "/HUD/LifeOffer";
const char* kLifeMenu = "/HUD/LifeOffer/Menu";

float wrap180(float deg) {
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

// Heading of a direction on the ground: 0 along +z (north), 90 along +x (east).
float heading_of(Vec3 d) {
    return std::atan2(d.x, d.z) * kDeg;
}

float ground_distance(Vec3 a, Vec3 b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

Vec3 flat(Vec3 v) {
    const float l = std::hypot(v.x, v.z);
    return l > 1e-6f ? Vec3{v.x / l, 0, v.z / l} : Vec3{0, 0, 1};
}

bool is_level_scene(const std::string& name) {
    return name.size() > 5 && name.starts_with("Level") &&
           std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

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

// ---- the mission ----------------------------------------------------------------------------

void Autopilot::begin_mission() {
    scene_ = rt_.scene_name;
    phase_ = Phase::Waiting;
    mission_time_ = 0;
    result_time_ = 0;
    throttle_opened_at_.reset();
    result_.clear();
    markers_.clear();
    passed_ = collected_ = missed_ = 0;
    fuel_left_ = -1;
    plane_ = -1;
    extending_ = false;
    have_heading_ = false;
    go_arounds_ = 0;
    fuel_offer_tapped_at_ = -1;
    fuel_offers_ = 0;
    // The route's markers in their order, as the route line joins them.
    if (Object* route = rt_.find_path("/Route")) {
        std::vector<std::pair<int, Object*>> found;
        for (auto& c : route->children())
            if (c->name.starts_with("Marker"))
                found.push_back({std::atoi(c->name.c_str() + 6), c.get()});
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [n, o] : found)
            markers_.push_back({"/Route/" + o->name, o->position(), flat(o->forward())});
    }
    rt_.log().info("autopilot: " + scene_ + ", " + std::to_string(markers_.size()) +
                   " markers on the route");
}

void Autopilot::end_mission(const std::string& result) {
    if (phase_ == Phase::Over) return;
    phase_ = Phase::Over;
    result_ = result;
    result_time_ = mission_time_;
    const double opened = throttle_opened_at_.value_or(0);
    nlohmann::json m = {{"scene", scene_},
                        {"result", result},
                        {"markers_collected", collected_},
                        {"markers_passed", passed_},
                        {"markers_missed", missed_},
                        {"plane", plane_},
                        {"fuel_left", fuel_left_},
                        {"fuel_offers", fuel_offers_},
                        {"go_arounds", go_arounds_},
                        {"flight_time", std::round((mission_time_ - opened) * 10) / 10}};
    missions_.push_back(m);
    if (campaign_) {
        if (result == "complete" && scene_ == "Level" + std::to_string(next_level_)) {
            ++next_level_;
            attempt_ = 0;
        } else if (result == "no response") {
            if (flying_plane_ >= 0) planes_[size_t(flying_plane_)].unflyable = true;
        } else {
            ++attempt_;
        }
    }
    rt_.log().info("autopilot: " + scene_ + " " + result + " (" + m.dump() + ")");
    lift_all();
}

void Autopilot::dialogs() {
    if (shown(kComplete)) {
        end_mission("complete");
        // Continue leads on to the next mission through the menu.
        if (campaign_ && mission_time_ - result_time_ > 1.5) tap(kContinue);
    } else if (shown(kFailed)) {
        end_mission("failed");
        if (campaign_ && mission_time_ - result_time_ > 1.5)
            tap(attempt_ < settings_.attempts ? kFailedRestart : kFailedMenu);
    } else if (shown(kLifeOffer)) {
        end_mission("held");
        if (campaign_ && mission_time_ - result_time_ > 1.5) tap(kLifeMenu);
    } else if (shown(kFuelOffer)) {
        // Take the video's fuel; if the offer is still up a while later, say no instead.
        if (fuel_offer_tapped_at_ < 0) {
            if (tap(settings_.take_fuel_offer ? kRefuel : kNoFuel)) {
                fuel_offer_tapped_at_ = mission_time_;
                ++fuel_offers_;
            }
        } else if (mission_time_ - fuel_offer_tapped_at_ > 1.5) {
            tap(kNoFuel);
        }
    } else if (shown(kPaused)) {
        if (phase_ != Phase::Over)
            tap(kResume);
        else if (campaign_)  // a flight given up: again, or back to the menu
            tap(result_ != "no response" && attempt_ < settings_.attempts ? kPausedRestart
                                                                          : kPausedMenu);
    } else if (phase_ == Phase::Over && campaign_ && mission_time_ - result_time_ > 1.0) {
        tap(paths_.pause);
    }
    if (!shown(kFuelOffer)) fuel_offer_tapped_at_ = -1;

    if (phase_ == Phase::Over && !campaign_ && mission_time_ - result_time_ > 1.0) finished_ = true;
}

void Autopilot::track_markers(const View& v) {
    // Only the marker the airplane is making for can be missed; any may be collected.
    const Marker* target = nullptr;
    for (auto& m : markers_)
        if (!m.done && shown(m.path)) {
            target = &m;
            break;
        }
    for (auto& m : markers_) {
        if (m.collected) continue;
        const bool now_shown = shown(m.path);
        if (now_shown) m.seen = true;
        const float d = std::hypot(ground_distance(v.pos, m.pos), v.pos.y - m.pos.y);
        if (!m.done) m.closest = std::min(m.closest, d);
        // Collected: it vanished once the airplane had been through it (markers go a moment
        // after they are collected).
        if (m.seen && !now_shown && m.closest < 30) {
            m.collected = true;
            ++collected_;
            if (!m.done) {
                ++passed_;
            } else if (m.missed) {
                --missed_;
                ++passed_;
            }
            m.done = true;
            continue;
        }
        if (m.done) continue;
        // Behind the airplane now, close by: flown through, or missed.
        const Vec3 to = m.pos - v.pos;
        const float ahead = to.x * v.fwd.x + to.z * v.fwd.z;
        if (&m == target && ahead < 0 && ground_distance(v.pos, m.pos) < 40) {
            m.done = true;
            if (m.closest <= kMarkerHit) {
                ++passed_;
            } else {
                m.missed = true;
                ++missed_;
                rt_.log().info("autopilot: missed " + m.path + " by " +
                               std::to_string(int(std::lround(m.closest))));
            }
        }
    }
}

void Autopilot::fly(const View& v, float dt) {
    if (!v.plane) return;
    const bool on_ground = v.pos.y < kGroundHeight + 0.3f;
    // The gear: lowered before the landing if the button says it is up.
    if (phase_ >= Phase::Approach && phase_ <= Phase::Final && shown(kGearUp)) tap(paths_.gear);

    plane_ = std::atoi(v.plane->name.c_str() + 5);
    track_markers(v);
    if (int f = fuel_left_seen(); f >= 0) fuel_left_ = f;
    // Twice a second, for tuning a mission by the bot's flight.
    if (settings_.trace && int(mission_time_ * 60) % 30 == 0) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "autopilot: t %.1f phase %d at (%.0f, %.1f, %.0f) heading %.0f speed %.2f "
                      "stick (%.2f, %.2f)",
                      mission_time_, int(phase_), v.pos.x, v.pos.y, v.pos.z, heading_of(v.fwd),
                      v.speed, stick_want_.x, stick_want_.y);
        rt_.log().info(buf);
    }
    const Marker* next = nullptr;
    for (auto& m : markers_)
        if (!m.done && shown(m.path)) {
            next = &m;
            break;
        }
    // Where the airplane is against the landing line: along it (negative: short of the aim
    // point) and across it (positive: to the right of it, looking along the landing).
    const Vec3 rel = v.pos - aim_;
    const float along = rel.x * land_dir_.x + rel.z * land_dir_.z;
    const float across = rel.x * land_dir_.z - rel.z * land_dir_.x;
    const float landing_heading = heading_of(land_dir_);

    // A marker the route revealed late, after the last one: the landing waits for it.
    if (next && phase_ >= Phase::Approach && phase_ <= Phase::Final) phase_ = Phase::Route;

    switch (phase_) {
        case Phase::Waiting:
            throttle_opened_at_ = mission_time_;
            phase_ = Phase::Route;
            [[fallthrough]];
        case Phase::Route:
            set_throttle(kRouteThrottle);
            // Full throttle for a while and the readout still at nothing: this airplane does
            // not answer the controls.
            if (on_ground && v.speed < 0.01f && mission_time_ - *throttle_opened_at_ > 8) {
                end_mission("no response");
                break;
            }
            if (on_ground && v.speed < 0.75f) {
                // Rolling: wings level and straight down the runway until she flies.
                set_stick({0, 0});
            } else if (next) {
                steer_through(v, *next, dt, v.pos.y < 8);
            } else if (!plan_landing(v)) {
                steer_heading(v, heading_of(v.fwd), dt);
                hold_pitch(v, 0);
            }
            break;
        case Phase::Approach:
            // Out to the entry point beside the final when too close in to line up.
            set_throttle(kApproachThrottle);
            steer_to(v, entry_, dt);
            if (ground_distance(v.pos, entry_) < 40 || along < -kShortestFinal - 60)
                phase_ = Phase::Intercept;
            break;
        case Phase::Intercept: {
            // Onto the centre line at up to 90 degrees across it, a little above the glide
            // path (never climbing for it).
            set_throttle(kApproachThrottle);
            steer_heading(v, landing_heading - clamp(across * 0.6f, -70.0f, 70.0f), dt);
            const float floor = ground_ahead(v, v.fwd, kLookAhead) + kClearance;
            const float want = std::max(glide_height(along) + 4, floor);
            const float dy = std::min(want - v.pos.y, std::max(floor - v.pos.y, 0.0f));
            hold_pitch(v, clamp(0.3f * dy, -10.0f, 10.0f));
            const float heading_off = wrap180(heading_of(v.fwd) - landing_heading);
            if (std::abs(across) < 25 && std::abs(heading_off) < 25)
                phase_ = Phase::Final;
            else if (along > -kShortestFinal * 0.5f)
                go_around(v);
            break;
        }
        case Phase::Final: {
            set_throttle(kFinalThrottle);
            // Back onto the centre line, at most 35 degrees across it.
            steer_heading(v, landing_heading - clamp(across * 1.2f, -35.0f, 35.0f), dt);
            // Down the glide path; below it, level until it is met again.
            const float pitch = -kGlideDegrees + 0.6f * (glide_height(along) - v.pos.y);
            hold_pitch(v, clamp(pitch, -12.0f, 0.0f));
            if (on_ground)
                phase_ = Phase::Rollout;
            else if (along > zone_half_length_ || std::abs(across) > 60 ||
                     (along > 0 && v.pos.y > 12))
                go_around(v);  // too high, too wide or past the zone
            break;
        }
        case Phase::Rollout:
            // Throttle closed and the hold pressed until she stands still.
            set_throttle(0);
            set_hold(true);
            set_stick({0, 0});
            break;
        case Phase::Over:
            break;
    }
}

void Autopilot::go_around(const View& v) {
    ++go_arounds_;
    rt_.log().info("autopilot: going round again");
    if (go_arounds_ > 3 || !plan_landing(v)) end_mission("gave up");
}

float Autopilot::glide_height(float along) const {
    return kGroundHeight - kBelowPath + std::max(-along, 0.0f) * std::tan(kGlideDegrees / kDeg);
}

bool Autopilot::plan_landing(const View& v) {
    Object* zone = rt_.find_with_tag("landstay");
    if (!zone) return false;
    const BoxCollider* box = zone->get_component<BoxCollider>();
    const float length = box ? box->size.z * zone->lossy_scale().z : 100.0f;
    zone_half_length_ = length / 2;
    const Vec3 c = zone->position();
    Vec3 d = flat(zone->forward());
    // Roll towards the far end from here: the near end is the threshold.
    if ((c.x - v.pos.x) * d.x + (c.z - v.pos.z) * d.z < 0) d = {-d.x, 0, -d.z};
    land_dir_ = d;
    const float aim_along = -zone_half_length_ + std::min(kAimIntoZone, zone_half_length_ * 0.4f);
    aim_ = {c.x + d.x * aim_along, kGroundHeight, c.z + d.z * aim_along};
    // Far enough out, the airplane turns onto the centre line from where it is; closer in it
    // first flies out to an entry point off to its side, so that the turn onto the final has
    // room.
    const Vec3 rel = v.pos - aim_;
    const float along = rel.x * d.x + rel.z * d.z;
    const Vec3 right{d.z, 0, -d.x};
    // As far out as the glide path stays clear of the hills under it.
    float out = kShortestFinal;
    while (out < kShortestFinal + 100) {
        const Vec3 p = aim_ - d * (out + 20);
        if (ground_at(p.x, p.z) + 4 > glide_height(-(out + 20))) break;
        out += 20;
    }
    // On the side of the final with the lower hills; the airplane's own side when even.
    auto hills = [&](float side) {
        float top = 0;
        for (float a = 0; a <= out + 60; a += 30)
            for (float s = 0.5f; s <= 3; s += 0.5f) {
                const Vec3 p = aim_ - d * a + right * (side * s * kTurnRadius);
                top = std::max(top, ground_at(p.x, p.z));
            }
        return top;
    };
    const float own = rel.x * d.z - rel.z * d.x >= 0 ? 1.0f : -1.0f;
    const float side = hills(-own) + 5 < hills(own) ? -own : own;
    entry_ = aim_ - d * out + right * (side * 2.2f * kTurnRadius);
    entry_.y = std::max(glide_height(-out) + 4, hills(side) + kClearance);
    rt_.log().info("autopilot: landing towards heading " +
                   std::to_string(int(std::lround(heading_of(d)))));
    const float across = rel.x * d.z - rel.z * d.x;
    const float heading_off = wrap180(heading_of(v.fwd) - heading_of(d));
    if (along < -40 && std::abs(across) < 25 && std::abs(heading_off) < 25 &&
        v.pos.y < glide_height(along) + 15)
        phase_ = Phase::Final;  // the route has led straight onto it
    else if (along < -kShortestFinal)
        phase_ = Phase::Intercept;
    else
        phase_ = Phase::Approach;
    return true;
}

// ---- steering -------------------------------------------------------------------------------

void Autopilot::steer_heading(const View& v, float heading_deg, float dt) {
    const float heading = heading_of(v.fwd);
    if (have_heading_ && dt > 0) {
        const float rate = wrap180(heading - last_heading_) / dt;
        yaw_rate_ += (rate - yaw_rate_) * std::min(1.0f, dt * 8);
    }
    last_heading_ = heading;
    have_heading_ = true;
    const float error = wrap180(heading_deg - heading);
    const float full_rate = kTurnRatePerSpeed * std::max(v.speed, 0.3f);
    // Turn at a rate that closes the error in about two seconds, damped by the rate we have.
    const float want_rate = clamp(error * 0.5f, -full_rate, full_rate);
    const float stick = (want_rate + 0.8f * (want_rate - yaw_rate_)) / full_rate;
    stick_want_.x = clamp(stick, -1.0f, 1.0f);
}

void Autopilot::hold_pitch(const View& v, float pitch_deg) {
    // Nose-up pitch is a pull (stick down); the stick's y asks for up to 15 degrees, and a
    // second term closes what the lag of the stick leaves.
    const float pitch = std::asin(clamp(v.fwd.y, -1.0f, 1.0f)) * kDeg;
    const float want = pitch_deg + 0.8f * (pitch_deg - pitch);
    stick_want_.y = clamp(-want / kPitchPerStick, -1.0f, 1.0f);
}

void Autopilot::steer_through(const View& v, const Marker& m, float dt, bool level_only) {
    const Vec3 rel = v.pos - m.pos;
    const float along = rel.x * m.fwd.x + rel.z * m.fwd.z;
    const float across = rel.x * m.fwd.z - rel.z * m.fwd.x;
    const float dist = ground_distance(v.pos, m.pos);
    if (level_only || along > -kFieldFrom) {
        // Close in: straight at it, and once lined up, into the turn for the next leg a
        // moment early (the stick takes a moment to bite).
        const Marker* after = nullptr;
        for (auto it = markers_.begin(); it != markers_.end(); ++it)
            if (&*it == &m)
                for (auto n = it + 1; n != markers_.end() && !after; ++n)
                    if (!n->done && shown(n->path)) after = &*n;
        const float error = std::abs(wrap180(heading_of(m.pos - v.pos) - heading_of(v.fwd)));
        if (after && !level_only && dist * std::sin(error / kDeg) < 2.5f) {
            const float turn =
                std::abs(wrap180(heading_of(after->pos - m.pos) - heading_of(v.fwd)));
            const float lead =
                v.speed * 10 * (std::min(turn, 60.0f) / kTurnRatePerSpeed / 2 + 0.5f);
            if (dist < std::min(lead, 25.0f)) {
                extending_ = false;
                steer_heading(v, heading_of(after->pos - m.pos), dt);
                climb_to(v, m.pos, dist);
                return;
            }
        }
        steer_to(v, m.pos, dt, level_only);
        return;
    }
    // Far out: onto the line the marker faces (the route's leg into it), at up to 70 degrees.
    extending_ = false;
    steer_heading(v, heading_of(m.fwd) - clamp(across * 0.6f, -70.0f, 70.0f), dt);
    climb_to(v, m.pos, dist);
}

void Autopilot::climb_to(const View& v, Vec3 target, float dist) {
    // Never lower than the hills ahead allow, short of the target itself.
    const float floor =
        ground_ahead(v, target - v.pos, std::min(kLookAhead, dist - 20)) + kClearance;
    const float dy = std::max(target.y, floor) - v.pos.y;
    const float pitch = std::atan2(dy, std::max(dist, 40.0f)) * kDeg + 0.15f * dy;
    hold_pitch(v, clamp(pitch, -12.0f, 12.0f));
}

void Autopilot::steer_to(const View& v, Vec3 target, float dt, bool level_only) {
    const float heading = heading_of(v.fwd);
    const float bearing = heading_of(target - v.pos);
    const float error = wrap180(bearing - heading);
    const float dist = ground_distance(v.pos, target);
    // Inside the circle a full turn towards it would fly: on straight until it is well
    // outside, then round.
    const Vec3 right = flat(Vec3{v.fwd.z, 0, -v.fwd.x});
    const Vec3 centre = v.pos + right * (error >= 0 ? kTurnCircle : -kTurnCircle);
    const float from_centre = ground_distance(centre, target);
    if (!extending_ && std::abs(error) > 15 && from_centre < kTurnCircle)
        extending_ = true;
    else if (extending_ && from_centre > kTurnCircle * 1.25f)
        extending_ = false;
    if (level_only)
        steer_heading(v, heading, dt);
    else
        steer_heading(v, extending_ ? heading : bearing, dt);
    // Climb or descend so as to arrive at the target's height, at most 12 degrees.
    climb_to(v, target, dist);
}

// ---- the campaign ---------------------------------------------------------------------------

namespace {

const char* kPlay = "/Canvas/MainMenu/Buttons/Play";
const char* kStore = "/Canvas/Store";
const char* kToLevels = "/Canvas/Store/Footer/SelectToLevel";
const char* kBuy = "/Canvas/Store/Footer/PriceContainer/Buy";
const char* kOwned = "/Canvas/Store/Footer/Owned";
const char* kPrice = "/Canvas/Store/Footer/PriceContainer/Price";
const char* kStoreCash = "/Canvas/Store/Header/Cash/Value";
const char* kStoreBack = "/Canvas/Store/Header/Back";
const char* kLevels = "/Canvas/Levels";
const char* kLevelsBack = "/Canvas/Levels/Header/Back";
const char* kLevelsCash = "/Canvas/Levels/Header/Cash/Value";
const char* kCarousel = "/Canvas/Levels/Carousel";
const char* kBriefNumber = "/Canvas/Levels/Briefing/LevelNumber";
const char* kBriefNumberBox = "/Canvas/Levels/Briefing/LevelNumberBox/LevelNumber";
const char* kStart = "/Canvas/Levels/Briefing/Start";
const char* kLocked = "/Canvas/Levels/Briefing/StartDisabled";
const char* kMenuCash = "/Canvas/MainMenu/CashBar/Cash/Value";
const char* kMenuLife = "/Canvas/MainMenu/CashBar/Life/Value";
// Panels that may cover the menu, and the button that closes each.
const std::pair<const char*, const char*> kCovers[] = {
    {"/Canvas/LifeDialog", "/Canvas/LifeDialog/Panel/Close"},
    {"/Canvas/Quit", "/Canvas/Quit/Panel/No"},
    {"/Canvas/MoreGames", "/Canvas/MoreGames/Panel/Close"},
    {"/Canvas/Settings", "/Canvas/Settings/Panel/Back"},
};
// An airplane whose speed bar is this many times the first one's is the fast one, whose wide
// turns the bot does not fly.
constexpr float kTooFast = 2.5f;
constexpr double kMenuCapSeconds = 180;
// A menu press opens or closes a panel with a short clip: the bot waits this long after it.
constexpr double kMenuSettle = 1.2;

}  // namespace

std::string Autopilot::text_of(const std::string& path) const {
    const Object* o = rt_.find_path(path);
    const Text* t = o && o->shown() ? o->get_component<Text>() : nullptr;
    return t ? t->text : "";
}

int Autopilot::number_of(const std::string& path) const {
    const std::string t = text_of(path);
    return t.empty() ? -1 : std::atoi(t.c_str());
}

void Autopilot::menu() {
    // The splash moves on by itself, and every menu visit is short.
    if (scene_time_ > kMenuCapSeconds) {
        rt_.log().info("autopilot: stuck in " + rt_.scene_name + "; the campaign stops");
        finished_ = true;
        return;
    }
    // Each panel opens with a short clip: let it settle before reading it.
    if (scene_time_ < 1.5 || tap_cooldown_ > 0 || tapper_.down) return;
    if (start_cash_ < 0 && shown(kMenuCash)) {
        start_cash_ = number_of(kMenuCash);
        start_life_ = number_of(kMenuLife);
    }
    for (auto& [panel, close] : kCovers)
        if (shown(panel)) {
            tap(close, kMenuSettle);
            return;
        }
    if (next_level_ > 9) {
        finished_ = true;  // every mission flown
        return;
    }
    if (attempt_ >= settings_.attempts) {
        rt_.log().info("autopilot: Level" + std::to_string(next_level_) +
                       " failed too often; the campaign stops");
        finished_ = true;
        return;
    }
    if (shown(kStore)) {
        store();
    } else if (shown(kLevels)) {
        levels();
    } else if (shown(kPlay)) {
        tap(kPlay, kMenuSettle);
    }
    // Nothing to press: the loading screen, or a panel still opening.
}

void Autopilot::store() {
    // Look at each airplane once: its speed bar, its price or that it is owned.
    if (surveyed_ < 4) {
        const std::string button = "/Canvas/Store/PlaneButtons/Plane" + std::to_string(surveyed_);
        if (survey_tapped_ != surveyed_) {
            if (tap(button, 0.8)) survey_tapped_ = surveyed_;
            return;
        }
        Plane& p = planes_[size_t(surveyed_)];
        const std::string spec = "/Canvas/Store/Specs/Spec" + std::to_string(surveyed_);
        if (const Object* bar = rt_.find_path(spec + "/Bars/Row0/Track/Value"))
            if (auto r = UiSystem::rect_of(*bar)) p.speed = r->width;
        p.owned = shown(kOwned);
        p.price = p.owned ? 0 : number_of(kPrice);
        ++surveyed_;
        return;
    }
    const int cash = number_of(kStoreCash);
    // The fastest airplane owned, and a faster one to buy if the cash allows.
    const int fly = best_owned();
    int buy = -1;
    for (int i = 0; i < 4; ++i) {
        const Plane& p = planes_[size_t(i)];
        if (p.owned || p.unflyable || p.price < 0 || p.price > cash ||
            p.speed > planes_[0].speed * kTooFast)
            continue;
        if (p.speed > planes_[size_t(fly)].speed &&
            (buy < 0 || p.speed > planes_[size_t(buy)].speed))
            buy = i;
    }
    const std::string shown_plane = "/Canvas/Store/Specs/Spec";
    int showing = -1;
    for (int i = 0; i < 4; ++i)
        if (shown(shown_plane + std::to_string(i))) showing = i;
    const int want = buy >= 0 ? buy : fly;
    if (showing != want) {
        tap("/Canvas/Store/PlaneButtons/Plane" + std::to_string(want), 0.8);
    } else if (buy >= 0) {
        if (tap(kBuy, kMenuSettle)) {
            purchases_.push_back({{"plane", buy},
                                  {"price", planes_[size_t(buy)].price},
                                  {"missions_flown", missions_.size()}});
            planes_[size_t(buy)].owned = true;
            rt_.log().info("autopilot: bought airplane " + std::to_string(buy) + " for " +
                           std::to_string(planes_[size_t(buy)].price));
        }
    } else if (shown(kToLevels)) {
        if (tap(kToLevels, kMenuSettle)) flying_plane_ = want;
    } else {
        // Opened from the main menu rather than by Play: the way on is back and Play.
        tap(kStoreBack, kMenuSettle);
    }
}

void Autopilot::levels() {
    // A faster airplane has become affordable: back to the store by the main menu.
    const int cash = number_of(kLevelsCash);
    for (int i = 0; i < 4 && surveyed_ == 4; ++i) {
        const Plane& p = planes_[size_t(i)];
        if (!p.owned && !p.unflyable && p.price >= 0 && p.price <= cash &&
            p.speed <= planes_[0].speed * kTooFast && p.speed > best_owned_speed()) {
            tap(kLevelsBack, kMenuSettle);
            return;
        }
    }
    // The missions get the airplane last chosen in this menu's store (each menu starts from the
    // trainer): not the one wanted, or one that would not fly, and it is back to the store.
    if (surveyed_ == 4 && flying_plane_ != best_owned()) {
        tap(kLevelsBack, kMenuSettle);
        return;
    }
    if (flying_plane_ >= 0 && planes_[size_t(flying_plane_)].unflyable) {
        rt_.log().info("autopilot: no airplane owned answers the controls; the campaign stops");
        finished_ = true;
        return;
    }
    const int chosen = std::max(number_of(kBriefNumberBox), number_of(kBriefNumber));
    if (chosen == next_level_) {
        if (shown(kLocked) && !shown(kStart)) {
            rt_.log().info("autopilot: Level" + std::to_string(next_level_) + " is locked");
            finished_ = true;
        } else {
            tap(kStart, kMenuSettle);
        }
        return;
    }
    const int page = (next_level_ - 1) / 3 + 1;
    const std::string button = "/Canvas/Levels/Carousel/Content/Page" + std::to_string(page) +
                               "/Level" + std::to_string(next_level_);
    if (tap(button)) return;
    // Off the screen: swipe the carousel a page towards it.
    const Object* b = rt_.find_path(button);
    const Object* c = rt_.find_path(kCarousel);
    const std::optional<Rect> br = b ? UiSystem::rect_of(*b) : std::nullopt;
    const std::optional<Rect> cr = c ? UiSystem::rect_of(*c) : std::nullopt;
    if (!br || !cr) return;
    const float dir = br->center().x > cr->center().x ? -1.0f : 1.0f;
    swipe(kCarousel, {cr->center().x - dir * cr->width * 0.3f, cr->center().y},
          {cr->center().x + dir * cr->width * 0.3f, cr->center().y});
}

int Autopilot::best_owned() const {
    int best = -1;
    for (int i = 0; i < 4; ++i) {
        const Plane& p = planes_[size_t(i)];
        if (!p.owned || p.unflyable || p.speed > planes_[0].speed * kTooFast) continue;
        if (best < 0 || p.speed > planes_[size_t(best)].speed) best = i;
    }
    return std::max(best, 0);
}

float Autopilot::best_owned_speed() const {
    return planes_[size_t(best_owned())].speed;
}

void Autopilot::swipe(const std::string& path, Vec2 from, Vec2 to) {
    if (!press(swiper_, path, from)) return;
    swipe_to_ = to;
    swipe_steps_ = 12;
    tap_cooldown_ = 1.5;  // and let the carousel settle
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
