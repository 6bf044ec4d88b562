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
        size_t pending = 0;            // its calls in the queue that still count
        uint64_t cancels = 0;          // calls made before the last cancel are void
    };
    struct Target {
        Ref<Behaviour> behaviour;  // empty once gone: the address may come back for another
        std::vector<std::unique_ptr<Name>> names;
    };
    struct Call {
        When when;
        Name* name = nullptr;
        uint64_t cancels = 0;  // the name's count when the call was made
        double interval = -1;
        bool counts() const { return cancels == name->cancels; }
    };

    const Target* target_of(const Behaviour& b) const;
    Name* find(const Behaviour& b, std::string_view op) const;
    Name* name_for(Behaviour& b, std::string_view op);
    void push(const Call& c);
    void void_calls(Name& n);
    // Takes the calls of names about to be freed and the void ones out of the queue.
    template <class Pred>
    void purge(Pred&& freed);
    void drop_gone_targets();

    // Pending calls in two queues that each keep (due, seq) order: most calls are due after
    // all but a few of the pending ones and go near the back of a plain queue, taken from its
    // front; the others (a repeating call's next run, a short delay among long ones) go in a
    // heap. The next call is the first of the two. A cancel voids a name's calls at once (they
    // count no more and are dropped when they come up); the void ones are squeezed out when
    // they are half of the queues. Calls of behaviours that are gone leave when their time
    // comes or when their address is taken again.
    std::vector<Call> queue_;  // from queue_head_ on
    size_t queue_head_ = 0;
    std::vector<Call> heap_;
    size_t void_ = 0;  // void calls in the two
    size_t queued() const { return queue_.size() - queue_head_ + heap_.size(); }
    // Takes the next call due at `now`, if any.
    bool pop_due(double now, Call& out);
    std::vector<Call> waiting_;  // of the frame's run, scheduled while it ran
    std::unordered_map<const Behaviour*, Target> targets_;
    // The last target looked up: a behaviour usually cancels and adds several names in a row.
    mutable const Behaviour* last_key_ = nullptr;
    mutable Target* last_target_ = nullptr;
    size_t sweep_at_ = 64;  // targets_ size that triggers a sweep of the gone ones
    uint64_t next_seq_ = 0;
};

}  // namespace td
