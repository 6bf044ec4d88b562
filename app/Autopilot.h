#pragma once
// A bot that plays the game as a player does. It looks only at what the screen shows: the
// airplane in use (its pose and the speed readout), the route markers that are shown, the
// glowing landing zone, the fuel gauge, and which HUD controls, dialogs and menu buttons are
// shown. It acts only through touches on shown controls (the stick's handle, the throttle
// slider, the hold, gear and dialog buttons, the menu's buttons), exactly as a finger would;
// it writes no game state.
//
// Alone in a mission scene it flies that mission to its result. Started anywhere else it plays
// the campaign: through the menu to each mission in turn, buying a faster airplane when the
// cash allows, and back to the menu after each result.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Controls.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

namespace td {

class Runtime;
class Input;
class Object;

struct AutopilotSettings {
    bool take_fuel_offer = true;       // tap "REFUEL" on the low-fuel offer (else "NO")
    double mission_cap_seconds = 420;  // a mission not over by then counts as timed out
    int attempts = 3;                  // campaign: flights of one mission before giving up
    bool trace = false;                // the flight in the log twice a second
};

class Autopilot {
public:
    Autopilot(Runtime& rt, Input& input, ControlPaths paths, AutopilotSettings settings = {});

    // Once per frame, before the controls and the game step (dt in unscaled seconds).
    void update(float dt);
    // The single mission has its result, or the campaign is over (or stuck).
    bool finished() const { return finished_; }
    // For the summary: the outcome of every mission flown, and the touches made.
    nlohmann::json report() const;

    // Presses that, checked again the frame after, had not met a shown control: a hidden one,
    // or one under something else. The guard in press() keeps it at zero.
    int hidden_presses() const { return hidden_presses_; }

private:
    // ---- what the player sees ----
    struct View {
        Object* plane = nullptr;  // the airplane shown
        Vec3 pos, fwd;
        float speed = 0;      // from the speed readout, in the flight model's units (1: cruise)
        bool flying = false;  // the in-flight overlay and the stick are shown
    };
    View look() const;
    bool shown(const std::string& path) const;
    int fuel_left_seen() const;  // the fuel gauge's steps left, -1 while it is not shown
    // The height of what stands at a point (hills, buildings, ships; the sea is 0), as the
    // player sees the scenery; and the highest of it along a direction up to a distance.
    float ground_at(float x, float z) const;
    float ground_ahead(const View& v, Vec3 dir, float distance) const;

    // ---- fingers ----
    struct Finger {
        int id = 0;
        bool down = false;
        std::string path;
        Vec2 origin;  // the stick: the handle's centre at rest, which its moves are from
    };
    // Presses only when the control is shown and a touch there reaches it.
    bool press(Finger& f, const std::string& path, Vec2 at);
    // A touch at `at` would reach the shown control at `path`.
    bool reaches(const std::string& path, Vec2 at) const;
    void release(Finger& f);
    // A tap at the control's centre; then no other tap for `settle` seconds.
    bool tap(const std::string& path, double settle = 0.5);
    void set_stick(Vec2 s);  // -1..1 each axis, y up (pull: negative)
    void set_throttle(float v);
    void set_hold(bool on);
    void lift_all();

    // ---- the mission ----
    enum class Phase { Waiting, Route, Approach, Intercept, Final, Rollout, Over };
    // A route marker as the bot keeps track of it: `done` once it is no longer the one to
    // make for, `collected` once it vanished after the airplane went through it.
    struct Marker {
        std::string path;
        Vec3 pos, fwd;
        bool seen = false, done = false, collected = false, missed = false;
        float closest = 1e9f;
    };

    void begin_mission();
    void fly(const View& v, float dt);
    void steer_to(const View& v, Vec3 target, float dt, bool level_only = false);
    void steer_through(const View& v, const Marker& m, float dt, bool level_only);
    void climb_to(const View& v, Vec3 target, float dist);
    void steer_heading(const View& v, float heading_deg, float dt);
    void hold_pitch(const View& v, float pitch_deg);
    void track_markers(const View& v);
    bool plan_landing(const View& v);
    void go_around(const View& v);
    // The glide path's height at `along` units past the aim point (negative: short of it).
    float glide_height(float along) const;
    void dialogs();
    void end_mission(const std::string& result);

    // ---- the campaign ----
    void menu();
    void store();
    void levels();
    int best_owned() const;  // the fastest owned airplane the bot flies
    float best_owned_speed() const;
    void swipe(const std::string& path, Vec2 from, Vec2 to);
    std::string text_of(const std::string& path) const;  // "" unless shown
    int number_of(const std::string& path) const;        // -1 unless shown

    Runtime& rt_;
    Input& input_;
    ControlPaths paths_;
    AutopilotSettings settings_;
    bool campaign_ = false;
    bool finished_ = false;
    int hidden_presses_ = 0;
    std::map<std::string, int> presses_;
    std::vector<std::pair<std::string, Vec2>> checks_;  // this frame's presses

    Finger stick_{2000, false, {}, {}}, throttle_{2001, false, {}, {}};
    Finger tapper_{2002, false, {}, {}}, hold_{2003, false, {}, {}};
    Finger swiper_{2004, false, {}, {}};
    Vec2 swipe_to_;
    int swipe_steps_ = 0;
    Vec2 stick_want_;
    std::optional<Vec2> stick_rest_;  // the stick handle's centre at rest
    float stick_seen_for_ = 0;        // seconds the stick has been shown
    std::optional<float> throttle_want_;
    bool hold_want_ = false;
    double tap_cooldown_ = 0;
    std::map<std::string, double> first_shown_;  // tap targets: the scene time they showed

    // The mission being flown.
    std::string scene_;
    Phase phase_ = Phase::Waiting;
    double mission_time_ = 0;
    double result_time_ = 0;
    std::optional<double> throttle_opened_at_;
    std::string result_;
    std::vector<Marker> markers_;
    int passed_ = 0, collected_ = 0, missed_ = 0;
    int fuel_left_ = -1;  // the fuel gauge's steps left when last seen
    int plane_ = -1;      // the airplane shown, by its number
    bool extending_ = false;
    float last_heading_ = 0;
    bool have_heading_ = false;
    float yaw_rate_ = 0;
    // The landing: the direction of the roll, the aim point and the entry point.
    Vec3 land_dir_, aim_, entry_;
    float zone_half_length_ = 0;
    int go_arounds_ = 0;
    double fuel_offer_tapped_at_ = -1;
    int fuel_offers_ = 0;

    // The campaign.
    nlohmann::json missions_ = nlohmann::json::array();
    std::string last_scene_;
    Ref<Object> scene_root_;  // empty once the scene it came with is gone
    double scene_time_ = 0;
    int next_level_ = 1;                     // the mission to play next
    int attempt_ = 0;                        // failed flights of it
    int start_cash_ = -1, start_life_ = -1;  // as the menu first showed them
    struct Plane {
        float speed = 0;  // the length of its speed bar
        int price = -1;
        bool owned = false;
        bool unflyable = false;  // seen not to answer the controls in a mission
    };
    // The airplane the store showed when the bot went on to the levels; -1 in a menu whose
    // store it has not been through.
    int flying_plane_ = -1;
    std::vector<Plane> planes_;  // by catalogue index, once the store was seen
    int surveyed_ = 0, survey_tapped_ = -1;
    nlohmann::json purchases_ = nlohmann::json::array();
};

}  // namespace td
