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

class DelayedCalls {
public:
    // Schedules op on b; interval < 0 means once. The op name is checked by the caller.
    void add(Behaviour& b, std::string_view op, double due, double interval);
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
    // One behaviour's calls of one operation. Kept once made, so that a behaviour that calls
    // and cancels the same names every frame allocates nothing.
    struct Name {
        Target* target = nullptr;
        std::string op;
        std::vector<When> whens;  // its pending calls
    };
    struct Target {
        Ref<Behaviour> behaviour;  // empty once gone: the address may come back for another
        std::vector<std::unique_ptr<Name>> names;
    };
    struct Call {
        Name* name = nullptr;
        double interval = -1;
    };
    using Calls = std::map<When, Call>;

    Name* find(const Behaviour& b, std::string_view op) const;
    Name& name_for(Behaviour& b, std::string_view op);
    void drop_calls(Name& n);
    void drop_gone_targets();
    void release(Calls::iterator it);  // removes the entry, keeping its node for reuse
    static void forget(Name& n, When w);

    // Kept in running order, so a frame looks only at the calls that are due; cancelled calls
    // leave at once, calls of behaviours that are gone when their time comes or when their
    // address is taken again.
    Calls calls_;
    std::unordered_map<const Behaviour*, Target> targets_;
    std::vector<Calls::node_type> spare_nodes_;
    size_t sweep_at_ = 64;  // targets_ size that triggers a sweep of the gone ones
    std::string running_op_;
    uint64_t next_seq_ = 0;
};

}  // namespace td
