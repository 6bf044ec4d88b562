#include "platform/core/DelayedCalls.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

namespace {
constexpr size_t kMaxSpareNodes = 256;
}  // namespace

DelayedCalls::Name* DelayedCalls::find(const Behaviour& b, std::string_view op) const {
    auto it = targets_.find(&b);
    if (it == targets_.end() || it->second.behaviour.get() != &b) return nullptr;
    for (auto& n : it->second.names)
        if (n->op == op) return n.get();
    return nullptr;
}

DelayedCalls::Name& DelayedCalls::name_for(Behaviour& b, std::string_view op) {
    if (targets_.size() >= sweep_at_) {
        drop_gone_targets();
        sweep_at_ = std::max<size_t>(64, targets_.size() * 2);
    }
    Target& t = targets_[&b];
    if (t.behaviour.get() != &b) {
        // New, or one that is gone left its calls at this address.
        for (auto& n : t.names)
            drop_calls(*n);
        t.behaviour = Ref<Behaviour>(&b);
    }
    for (auto& n : t.names)
        if (n->op == op) return *n;
    auto n = std::make_unique<Name>();
    n->target = &t;
    n->op = std::string(op);
    t.names.push_back(std::move(n));
    return *t.names.back();
}

void DelayedCalls::release(Calls::iterator it) {
    auto node = calls_.extract(it);
    if (spare_nodes_.size() < kMaxSpareNodes) spare_nodes_.push_back(std::move(node));
}

void DelayedCalls::forget(Name& n, When w) {
    auto it = std::find(n.whens.begin(), n.whens.end(), w);
    if (it != n.whens.end()) n.whens.erase(it);
}

void DelayedCalls::drop_calls(Name& n) {
    for (const When& w : n.whens)
        if (auto it = calls_.find(w); it != calls_.end()) release(it);
    n.whens.clear();
}

void DelayedCalls::drop_gone_targets() {
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->second.behaviour) {
            ++it;
            continue;
        }
        for (auto& n : it->second.names)
            drop_calls(*n);
        it = targets_.erase(it);
    }
}

void DelayedCalls::add(Behaviour& b, std::string_view op, double due, double interval) {
    Name& n = name_for(b, op);
    const When when{due, next_seq_++};
    if (!spare_nodes_.empty()) {
        Calls::node_type node = std::move(spare_nodes_.back());
        spare_nodes_.pop_back();
        node.key() = when;
        node.mapped() = Call{&n, interval};
        calls_.insert(std::move(node));
    } else {
        calls_.emplace(when, Call{&n, interval});
    }
    n.whens.push_back(when);
}

void DelayedCalls::cancel(const Behaviour& b, std::string_view op) {
    if (Name* n = find(b, op)) drop_calls(*n);
}

void DelayedCalls::cancel_all(const Behaviour& b) {
    auto it = targets_.find(&b);
    if (it == targets_.end() || it->second.behaviour.get() != &b) return;
    for (auto& n : it->second.names)
        drop_calls(*n);
}

bool DelayedCalls::pending(const Behaviour& b, std::string_view op) const {
    const Name* n = find(b, op);
    return n && !n->whens.empty();
}

size_t DelayedCalls::size() const {
    size_t count = 0;
    for (auto& [key, t] : targets_)
        if (t.behaviour)
            for (auto& n : t.names)
                count += n->whens.size();
    return count;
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
        Name& name = *it->second.name;
        Behaviour* b = name.target->behaviour.get();
        if (!b) {
            forget(name, when);
            auto next = std::next(it);
            release(it);
            it = next;
            continue;
        }
        running_op_ = name.op;  // the name may be reused while the call runs
        if (it->second.interval >= 0) {
            // Repeating: one interval on, or one interval after now when the frame ran past
            // that too (missed runs are dropped); at least one step so 0 cannot spin.
            auto node = calls_.extract(it);
            const double step = std::max(node.mapped().interval, 1e-4);
            double due = when.first + step;
            if (due <= now) due = now + step;
            node.key() = When{due, when.second};
            std::replace(name.whens.begin(), name.whens.end(), when, node.key());
            calls_.insert(std::move(node));
        } else {
            forget(name, when);
            release(it);
        }
        if (Runtime* rt = b->object().runtime())
            rt->guarded(*b, running_op_.c_str(), [&] {
                std::string err = reg.call(*b, running_op_);
                if (!err.empty()) log.error("delayed call: " + err);
            });
        it = calls_.upper_bound(when);
    }
}

}  // namespace td
