#include "platform/core/DelayedCalls.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

namespace {
// Calls taken from the front leave this many free entries before the vector is compacted.
constexpr size_t kCompactAt = 64;
// What a call without an argument passes.
const Arg kNoArg;
}  // namespace

DelayedCalls::Name* DelayedCalls::find(const Behaviour& b, std::string_view op) const {
    auto it = targets_.find(&b);
    if (it == targets_.end() || it->second.behaviour.get() != &b) return nullptr;
    for (auto& n : it->second.names)
        if (n->op == op) return n.get();
    return nullptr;
}

DelayedCalls::Name* DelayedCalls::name_for(Behaviour& b, std::string_view op) {
    if (targets_.size() >= sweep_at_) {
        drop_gone_targets();
        sweep_at_ = std::max<size_t>(64, targets_.size() * 2);
    }
    Target& t = targets_[&b];
    if (t.behaviour.get() != &b) {
        // New, or one that is gone left its calls at this address; its class may differ.
        for (auto& n : t.names)
            drop_calls(*n);
        t.names.clear();
        t.behaviour = Ref<Behaviour>(&b);
    }
    for (auto& n : t.names)
        if (n->op == op) return n.get();
    const ClassInfo* info = b.class_info();
    const OpInfo* found = info ? info->op(op) : nullptr;
    if (!found) return nullptr;
    auto n = std::make_unique<Name>();
    n->target = &t;
    n->op = std::string(op);
    n->info = found;
    t.names.push_back(std::move(n));
    return t.names.back().get();
}

size_t DelayedCalls::lower(When w) const {
    auto it = std::lower_bound(calls_.begin() + ptrdiff_t(head_), calls_.end(), w,
                               [](const Call& c, const When& x) { return c.when < x; });
    return size_t(it - calls_.begin());
}

size_t DelayedCalls::upper(When w) const {
    auto it = std::upper_bound(calls_.begin() + ptrdiff_t(head_), calls_.end(), w,
                               [](const When& x, const Call& c) { return x < c.when; });
    return size_t(it - calls_.begin());
}

void DelayedCalls::insert(const Call& c) {
    const size_t at = upper(c.when);
    if (at == head_ && head_ > 0)
        calls_[--head_] = c;
    else
        calls_.insert(calls_.begin() + ptrdiff_t(at), c);
}

void DelayedCalls::erase_at(size_t i) {
    if (i != head_) {
        calls_.erase(calls_.begin() + ptrdiff_t(i));
        return;
    }
    ++head_;
    if (head_ == calls_.size()) {
        calls_.clear();
        head_ = 0;
    } else if (head_ >= kCompactAt && head_ * 2 >= calls_.size()) {
        calls_.erase(calls_.begin(), calls_.begin() + ptrdiff_t(head_));
        head_ = 0;
    }
}

void DelayedCalls::forget(Name& n, When w) {
    auto it = std::find(n.whens.begin(), n.whens.end(), w);
    if (it != n.whens.end()) n.whens.erase(it);
}

void DelayedCalls::drop_calls(Name& n) {
    for (const When& w : n.whens)
        if (size_t i = lower(w); i < calls_.size() && calls_[i].when == w) erase_at(i);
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

bool DelayedCalls::add(Behaviour& b, std::string_view op, double due, double interval) {
    Name* n = name_for(b, op);
    if (!n) return false;
    const When when{due, next_seq_++};
    insert(Call{when, n, interval});
    n->whens.push_back(when);
    return true;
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
    for (size_t i = head_; i < calls_.size() && calls_[i].when.first <= now;) {
        const Call call = calls_[i];
        const When when = call.when;
        if (when.second >= horizon) {
            ++i;
            continue;
        }
        Name& name = *call.name;
        Behaviour* b = name.target->behaviour.get();
        erase_at(i);
        if (!b) {
            forget(name, when);
            i = upper(when);
            continue;
        }
        if (call.interval >= 0) {
            // Repeating: one interval on, or one interval after now when the frame ran past
            // that too (missed runs are dropped); at least one step so 0 cannot spin.
            const double step = std::max(call.interval, 1e-4);
            double due = when.first + step;
            if (due <= now) due = now + step;
            const When next{due, when.second};
            std::replace(name.whens.begin(), name.whens.end(), when, next);
            insert(Call{next, &name, call.interval});
        } else {
            forget(name, when);
        }
        // The operation and its name belong to the registry and outlive the Name, which the
        // call may reuse.
        const OpInfo& op = *name.info;
        if (Runtime* rt = b->object().runtime())
            rt->guarded(*b, op.name.c_str(), [&] {
                if (op.arg == ArgKind::None) {
                    op.call(*b, kNoArg);
                } else if (std::string err = reg.call(*b, op.name); !err.empty()) {
                    log.error("delayed call: " + err);
                }
            });
        i = upper(when);
    }
}

}  // namespace td
