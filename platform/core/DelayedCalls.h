#pragma once
// Delayed calls of a behaviour's operations by name, on game time. Several pending calls of
// one name add up; cancel by name removes them all.
//
// A repeating call runs at most once per frame. While frames are shorter than its interval it
// keeps its phase; after a longer frame (a hitch, or the game coming back from the background)
// it runs once and the next run comes one interval after that frame. Missed runs are dropped
// rather than caught up, so a hitch costs the player one fuel step, not a burst of them.
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "platform/core/Ref.h"

namespace td {

class Behaviour;
class Registry;
class Log;
struct OpInfo;

class DelayedCalls {
public:
    // Schedules op on b; interval < 0 means once. False (nothing scheduled) when b's class has
    // no operation of that name.
    bool add(Behaviour& b, std::string_view op, double due, double interval);
    void cancel(const Behaviour& b, std::string_view op);
    void cancel_all(const Behaviour& b);
    bool pending(const Behaviour& b, std::string_view op) const;
    // Pending calls whose behaviour lives.
    size_t size() const;
    // Runs every call due at game time `now`, in due order; calls added while running wait for
    // the next frame. Calls whose behaviour is gone are dropped.
    void run_due(double now, const Registry& reg, Log& log);

private:
    // (due, seq): the order calls run in, the order of scheduling among equal due times. A
    // repeating call keeps its seq from run to run.
    using When = std::pair<double, uint64_t>;
    struct Call {
        Ref<Behaviour> behaviour;    // empty once gone: its calls are dropped when they come up
        const OpInfo* op = nullptr;  // of the behaviour's class, found when the call is added
        double interval = -1;        // < 0: once
    };
    // The operation named op of b's class, or null.
    static const OpInfo* op_of(const Behaviour& b, std::string_view op);

    std::map<When, Call> queue_;
    uint64_t next_seq_ = 0;
};

}  // namespace td
