#pragma once
// Plays an input script's events into Input on unscaled time. Gestures on UI objects (tap,
// hold, slide, drag) become real touches at the object's rectangle at the event's time, so a
// hidden or covered control is not pressed; a path with nothing at it is logged as an error
// naming the event and skipped. A press and its release always fall in different frames.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/input/Script.h"
#include "platform/math/Vec.h"

namespace td {

class Runtime;
class Input;

class ScriptPlayer {
public:
    // advance_clock moves the program's local clock by the given seconds.
    ScriptPlayer(Script script, Runtime& rt, Input& input,
                 std::function<void(double seconds)> advance_clock = {},
                 std::string source = "script");

    // Call once per frame before the runtime steps, with the unscaled seconds since the run
    // started (frame number / 60 in headless runs).
    void update(double now);

    // Every event has been played and every gesture has finished.
    bool finished() const { return next_ >= script_.events.size() && pending_.empty(); }
    int error_count() const { return errors_; }
    const Script& script() const { return script_; }

private:
    struct Pending {
        enum class Kind { Move, Up, KeyUp, Drag };
        Pending(Kind k, int f = 0, Vec2 p = {}) : kind(k), finger(f), pos(p) {}
        Kind kind;
        int finger = 0;
        Vec2 pos;
        std::string key;
        double due = 0;          // not before this time
        int64_t not_before = 0;  // nor before this update
        // Drags.
        Vec2 from, to;
        double start = 0, duration = 0;
    };
    void play(const ScriptEvent& e, double now);
    void error(const ScriptEvent& e, const std::string& what);
    int gesture_finger(const ScriptEvent& e);
    // Keeps held_ and first_free_ up to date as gestures start and end.
    void add(const Pending& p);
    void hold(const Pending& p);
    void let_go(const Pending& p);

    Script script_;
    Runtime& rt_;
    Input& input_;
    std::function<void(double)> advance_clock_;
    std::string source_;
    size_t next_ = 0;
    int64_t updates_ = 0;
    std::vector<Pending> pending_;
    std::unordered_map<int, int> held_;  // finger -> pending gesture steps that still use it
    int first_free_ = 0;                 // no gesture finger below this one is free
    int errors_ = 0;
};

}  // namespace td
