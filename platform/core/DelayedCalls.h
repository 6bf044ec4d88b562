#pragma once
// Delayed calls of a behaviour's operations by name, on game time. Several pending calls of
// one name add up; cancel by name removes them all.
//
// A repeating call runs at most once per frame. While frames are shorter than its interval it
// keeps its phase; after a longer frame (a hitch, or the game coming back from the background)
// it runs once and the next run comes one interval after that frame. Missed runs are dropped
// rather than caught up, so a hitch costs the player one fuel step, not a burst of them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace td {

class Behaviour;
class Registry;
class Log;

class DelayedCalls {
public:
    // Schedules op on b; interval < 0 means once. The op name is checked by the caller.
    void add(Behaviour& b, std::string op, double due, double interval);
    void cancel(const Behaviour& b, std::string_view op);
    void cancel_all(const Behaviour& b);
    bool pending(const Behaviour& b, std::string_view op) const;
    size_t size() const { return calls_.size(); }
    // Runs every call due at game time `now`, in due order; calls added while running wait for
    // the next frame. Calls whose behaviour is gone are dropped.
    void run_due(double now, const Registry& reg, Log& log);

private:
    struct Call {
        Ref<Behaviour> target;
        const Behaviour* key;  // identity, valid only while target lives
        std::string op;
        double due;
        double interval;
        uint64_t seq;
        bool cancelled = false;
    };
    std::vector<Call> calls_;
    uint64_t next_seq_ = 0;
};

}  // namespace td
