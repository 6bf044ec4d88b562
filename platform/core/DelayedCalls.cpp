#include "platform/core/DelayedCalls.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

void DelayedCalls::add(Behaviour& b, std::string op, double due, double interval) {
    calls_.push_back({Ref<Behaviour>(&b), &b, std::move(op), due, interval, next_seq_++});
}

void DelayedCalls::cancel(const Behaviour& b, std::string_view op) {
    for (auto& c : calls_)
        if (c.key == &b && c.op == op && c.target) c.cancelled = true;
}

void DelayedCalls::cancel_all(const Behaviour& b) {
    for (auto& c : calls_)
        if (c.key == &b && c.target) c.cancelled = true;
}

bool DelayedCalls::pending(const Behaviour& b, std::string_view op) const {
    for (auto& c : calls_)
        if (c.key == &b && c.op == op && !c.cancelled && c.target) return true;
    return false;
}

void DelayedCalls::run_due(double now, const Registry& reg, Log& log) {
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                [](const Call& c) { return c.cancelled || !c.target; }),
                 calls_.end());
    // Pick the due ones by (due, seq); a call scheduled while these run waits a frame.
    std::vector<size_t> due;
    uint64_t horizon = next_seq_;
    for (size_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].due <= now) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
        return calls_[a].seq < calls_[b].seq;
    });
    std::vector<uint64_t> seqs;
    for (size_t i : due)
        seqs.push_back(calls_[i].seq);
    for (uint64_t seq : seqs) {
        auto it =
            std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == seq; });
        if (it == calls_.end() || it->cancelled || !it->target || it->seq >= horizon) continue;
        Behaviour* b = it->target.get();
        std::string op = it->op;
        if (it->interval >= 0) {
            // Repeating: one interval on, or one interval after now when the frame ran past
            // that too (missed runs are dropped); at least one step so 0 cannot spin.
            it->due += std::max(it->interval, 1e-4);
            if (it->due <= now) it->due = now + std::max(it->interval, 1e-4);
        } else {
            it->cancelled = true;
        }
        Runtime* rt = b->object().runtime();
        if (!rt) continue;
        rt->guarded(*b, op.c_str(), [&] {
            std::string err = reg.call(*b, op);
            if (!err.empty()) log.error("delayed call: " + err);
        });
    }
}

}  // namespace td
