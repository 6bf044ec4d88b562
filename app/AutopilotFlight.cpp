// The bot in a mission: its phases, the route, the landing, the dialogs, and the steering that
// holds heading and height with small PD loops on the stick.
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
        if (result == "complete" && scene_ == scene_of(next_level_)) {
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

}  // namespace td
