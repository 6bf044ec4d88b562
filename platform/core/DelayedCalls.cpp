#include "platform/core/DelayedCalls.h"

#include <algorithm>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

namespace {
// What a call without an argument passes.
const Arg kNoArg;
}  // namespace

const OpInfo* DelayedCalls::op_of(const Behaviour& b, std::string_view op) {
    const ClassInfo* info = b.class_info();
    return info ? info->op(op) : nullptr;
}

bool DelayedCalls::add(Behaviour& b, std::string_view op, double due, double interval) {
    const OpInfo* found = op_of(b, op);
    if (!found) return false;
    queue_.emplace(When{due, next_seq_++}, Call{Ref<Behaviour>(&b), found, interval});
    return true;
}

void DelayedCalls::cancel(const Behaviour& b, std::string_view op) {
    const OpInfo* found = op_of(b, op);
    if (!found) return;
    std::erase_if(queue_, [&](const auto& entry) {
        return entry.second.op == found && entry.second.behaviour == &b;
    });
}

void DelayedCalls::cancel_all(const Behaviour& b) {
    std::erase_if(queue_, [&](const auto& entry) { return entry.second.behaviour == &b; });
}

bool DelayedCalls::pending(const Behaviour& b, std::string_view op) const {
    const OpInfo* found = op_of(b, op);
    return found && std::any_of(queue_.begin(), queue_.end(), [&](const auto& entry) {
               return entry.second.op == found && entry.second.behaviour == &b;
           });
}

size_t DelayedCalls::size() const {
    return size_t(std::count_if(queue_.begin(), queue_.end(),
                                [](const auto& entry) { return bool(entry.second.behaviour); }));
}

void DelayedCalls::run_due(double now, const Registry& reg, Log& log) {
    // A call scheduled while these run waits a frame, even when it is due already. The calls are
    // taken one at a time from the front, so one that a call of the frame cancels or schedules
    // is seen as such.
    const uint64_t horizon = next_seq_;
    auto it = queue_.begin();
    while (it != queue_.end() && it->first.first <= now) {
        if (it->first.second >= horizon) {
            ++it;
            continue;
        }
        const When when = it->first;
        const Call call = it->second;
        queue_.erase(it);
        Behaviour* b = call.behaviour.get();
        if (b && call.interval >= 0) {
            // Repeating: one interval on, or one interval after now when the frame ran past
            // that too (missed runs are dropped); at least one step so 0 cannot spin.
            const double step = std::max(call.interval, 1e-4);
            double due = when.first + step;
            if (due <= now) due = now + step;
            queue_.emplace(When{due, when.second}, call);
        }
        if (b)
            if (Runtime* rt = b->object().runtime()) {
                const OpInfo& op = *call.op;
                rt->guarded(*b, op.name.c_str(), [&] {
                    if (op.plain) {
                        (b->*op.plain)();
                    } else if (op.arg == ArgKind::None) {
                        op.call(*b, kNoArg);
                    } else if (std::string err = reg.call(*b, op.name); !err.empty()) {
                        log.error("delayed call: " + err);
                    }
                });
            }
        // Whatever the call added or cancelled, the calls before this one are run or new.
        it = queue_.upper_bound(when);
    }
}

}  // namespace td
