#pragma once
// Delayed calls of a behaviour's operations by name, on game time. Several pending calls of
// one name add up; cancel by name removes them all.
//
// A repeating call runs at most once per frame. While frames are shorter than its interval it
// keeps its phase; after a longer frame (a hitch, or the game coming back from the background)
// it runs once and the next run comes one interval after that frame. Missed runs are dropped
// rather than caught up, so a hitch costs the player one fuel step, not a burst of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // (due, seq): the order calls run in, the order of scheduling among equal due times.
    using When = std::pair<double, uint64_t>;
    struct Target;
    // One behaviour's calls of one operation, with the operation found once. Kept once made, so
    // that a behaviour that calls and cancels the same names every frame allocates nothing.
    struct Name {
        Target* target = nullptr;
        std::string op;
        const OpInfo* info = nullptr;  // of the behaviour's class
        std::vector<When> whens;       // its pending calls
    };
    struct Target {
        Ref<Behaviour> behaviour;  // empty once gone: the address may come back for another
        std::vector<std::unique_ptr<Name>> names;
    };
    struct Call {
        When when;
        Name* name = nullptr;
        double interval = -1;
    };

    Name* find(const Behaviour& b, std::string_view op) const;
    Name* name_for(Behaviour& b, std::string_view op);
    void drop_calls(Name& n);
    void drop_gone_targets();
    // Positions in calls_, from head_: the first call at or after w (lower) or after w (upper).
    size_t lower(When w) const;
    size_t upper(When w) const;
    void insert(const Call& c);
    void erase_at(size_t i);
    static void forget(Name& n, When w);

    // Pending calls in running order from head_ on (the ones before it have run), so a frame
    // looks only at the calls that are due and taking the first one moves nothing. Cancelled
    // calls leave at once, calls of behaviours that are gone when their time comes or when
    // their address is taken again.
    std::vector<Call> calls_;
    size_t head_ = 0;
    std::unordered_map<const Behaviour*, Target> targets_;
    size_t sweep_at_ = 64;  // targets_ size that triggers a sweep of the gone ones
    uint64_t next_seq_ = 0;
};

}  // namespace td
