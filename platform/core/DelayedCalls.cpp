#include "platform/core/DelayedCalls.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

void DelayedCalls::add(Behaviour& b, std::string op, double due, double interval) {
    calls_.emplace(When{due, next_seq_++}, Call{Ref<Behaviour>(&b), &b, std::move(op), interval});
}

void DelayedCalls::cancel(const Behaviour& b, std::string_view op) {
    std::erase_if(calls_, [&](const auto& e) {
        const Call& c = e.second;
        return c.key == &b && c.target && c.op == op;
    });
}

void DelayedCalls::cancel_all(const Behaviour& b) {
    std::erase_if(calls_, [&](const auto& e) { return e.second.key == &b && e.second.target; });
}

bool DelayedCalls::pending(const Behaviour& b, std::string_view op) const {
    for (auto& [when, c] : calls_)
        if (c.key == &b && c.op == op && c.target) return true;
    return false;
}

size_t DelayedCalls::size() const {
    return size_t(std::count_if(calls_.begin(), calls_.end(),
                                [](const auto& e) { return bool(e.second.target); }));
}

void DelayedCalls::run_due(double now, const Registry& reg, Log& log) {
    // A call scheduled while these run waits a frame, even when it is due already.
    const uint64_t horizon = next_seq_;
    // The next call is looked up again after each one runs: a call may cancel or add others.
    for (auto it = calls_.begin(); it != calls_.end() && it->first.first <= now;) {
        const When when = it->first;
        if (when.second >= horizon) {
            ++it;
            continue;
        }
        if (!it->second.target) {
            it = calls_.erase(it);
            continue;
        }
        Behaviour* b = it->second.target.get();
        std::string op = it->second.op;
        if (it->second.interval >= 0) {
            // Repeating: one interval on, or one interval after now when the frame ran past
            // that too (missed runs are dropped); at least one step so 0 cannot spin.
            auto node = calls_.extract(it);
            const double step = std::max(node.mapped().interval, 1e-4);
            double due = when.first + step;
            if (due <= now) due = now + step;
            node.key() = When{due, when.second};
            calls_.insert(std::move(node));
        } else {
            calls_.erase(it);
        }
        if (Runtime* rt = b->object().runtime())
            rt->guarded(*b, op.c_str(), [&] {
                std::string err = reg.call(*b, op);
                if (!err.empty()) log.error("delayed call: " + err);
            });
        it = calls_.upper_bound(when);
    }
}

}  // namespace td
