#include "platform/core/DelayedCalls.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SameText.h"
#include "platform/log/Log.h"

namespace td {

namespace {
// Holes (at the front or among the calls) that make the queue be squeezed.
constexpr size_t kCompactAt = 64;
// What a call without an argument passes.
const Arg kNoArg;
}  // namespace

const DelayedCalls::Target* DelayedCalls::target_of(const Behaviour& b) const {
    if (last_key_ != &b) {
        auto it = targets_.find(&b);
        if (it == targets_.end()) return nullptr;
        last_key_ = &b;
        // The entries themselves are not const, only this way to them.
        last_target_ = const_cast<Target*>(&it->second);
    }
    const Target* t = last_target_;
    return t->behaviour.get() == &b ? t : nullptr;
}

DelayedCalls::Name* DelayedCalls::find(const Behaviour& b, std::string_view op) const {
    if (const Target* t = target_of(b))
        for (auto& n : t->names)
            if (same_text(n->op, op)) return n.get();
    return nullptr;
}

DelayedCalls::Name* DelayedCalls::name_for(Behaviour& b, std::string_view op) {
    if (last_key_ != &b) {
        if (targets_.size() >= sweep_at_) {
            drop_gone_targets();
            sweep_at_ = std::max<size_t>(64, targets_.size() * 2);
        }
        last_target_ = &targets_[&b];
        last_key_ = &b;
    }
    Target& t = *last_target_;
    if (t.behaviour.get() != &b) {
        // New, or one that is gone left its calls at this address; its class may differ.
        for (auto& n : t.names)
            drop_calls(*n);
        t.names.clear();
        t.behaviour = Ref<Behaviour>(&b);
        compact();
    }
    for (auto& n : t.names)
        if (same_text(n->op, op)) return n.get();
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

size_t DelayedCalls::upper(When w) const {
    auto it = std::upper_bound(calls_.begin() + ptrdiff_t(head_), calls_.end(), w,
                               [](const When& x, const Call& c) { return x < c.when; });
    return size_t(it - calls_.begin());
}

void DelayedCalls::insert(const Call& c) {
    compact();
    ++c.name->pending;
    if (head_ == calls_.size() || calls_.back().when < c.when) {
        calls_.push_back(c);
        return;
    }
    const size_t at = upper(c.when);
    if (at == head_ && head_ > 0) {
        calls_[--head_] = c;
    } else {
        calls_.insert(calls_.begin() + ptrdiff_t(at), c);
        ++layout_;
    }
}

// Leaves a hole; the front passes the holes it reaches, so calls_[head_] is always a call.
// Moves nothing, so a loop over positions may go on.
void DelayedCalls::clear_at(size_t i) {
    Call& c = calls_[i];
    --c.name->pending;
    c.name = nullptr;
    ++holes_;
    while (head_ < calls_.size() && !calls_[head_].name) {
        ++head_;
        --holes_;
    }
}

void DelayedCalls::compact() {
    if (head_ == calls_.size()) {
        if (head_ > 0) {
            calls_.clear();
            head_ = 0;
            ++layout_;
        }
        return;
    }
    const auto front = calls_.begin() + ptrdiff_t(head_);
    if (holes_ >= kCompactAt && holes_ * 2 >= calls_.size() - head_) {
        calls_.erase(std::remove_if(front, calls_.end(), [](const Call& c) { return !c.name; }),
                     calls_.end());
        calls_.erase(calls_.begin(), calls_.begin() + ptrdiff_t(head_));
        head_ = 0;
        holes_ = 0;
        ++layout_;
    } else if (head_ >= kCompactAt && head_ * 2 >= calls_.size()) {
        calls_.erase(calls_.begin(), front);
        head_ = 0;
        ++layout_;
    }
}

void DelayedCalls::drop_calls(Name& n) {
    // From the back: the calls of a name that is cancelled are mostly the recent ones.
    for (size_t i = calls_.size(); n.pending > 0 && i-- > head_;)
        if (calls_[i].name == &n) clear_at(i);
}

void DelayedCalls::drop_gone_targets() {
    for (size_t i = head_; i < calls_.size(); ++i)
        if (const Name* n = calls_[i].name; n && !n->target->behaviour) clear_at(i);
    std::erase_if(targets_, [](const auto& entry) { return !entry.second.behaviour; });
    last_key_ = nullptr;
    last_target_ = nullptr;
    compact();
}

bool DelayedCalls::add(Behaviour& b, std::string_view op, double due, double interval) {
    Name* n = name_for(b, op);
    if (!n) return false;
    insert(Call{When{due, next_seq_++}, n, interval});
    return true;
}

void DelayedCalls::cancel(const Behaviour& b, std::string_view op) {
    if (Name* n = find(b, op); n && n->pending > 0) {
        drop_calls(*n);
        compact();
    }
}

void DelayedCalls::cancel_all(const Behaviour& b) {
    const Target* t = target_of(b);
    if (!t) return;
    for (auto& n : t->names)
        drop_calls(*n);
    compact();
}

bool DelayedCalls::pending(const Behaviour& b, std::string_view op) const {
    const Name* n = find(b, op);
    return n && n->pending > 0;
}

size_t DelayedCalls::size() const {
    size_t count = 0;
    for (auto& [key, t] : targets_)
        if (t.behaviour)
            for (auto& n : t.names)
                count += n->pending;
    return count;
}

void DelayedCalls::run_due(double now, const Registry& reg, Log& log) {
    // A call scheduled while these run waits a frame, even when it is due already.
    const uint64_t horizon = next_seq_;
    // The next call is the first after the one that ran: a call may cancel or add others,
    // and where calls moved it is looked for again.
    size_t i = head_;
    uint64_t layout = layout_;
    bool ran = false;
    When last{};
    for (;;) {
        if (layout != layout_) {
            i = ran ? upper(last) : head_;
            layout = layout_;
        }
        if (i >= calls_.size() || calls_[i].when.first > now) break;
        const Call call = calls_[i];
        if (!call.name || call.when.second >= horizon) {
            ++i;
            continue;
        }
        Name& name = *call.name;
        Behaviour* b = name.target->behaviour.get();
        clear_at(i);
        ++i;
        ran = true;
        last = call.when;
        if (!b) continue;
        if (call.interval >= 0) {
            // Repeating: one interval on, or one interval after now when the frame ran past
            // that too (missed runs are dropped); at least one step so 0 cannot spin.
            const double step = std::max(call.interval, 1e-4);
            double due = call.when.first + step;
            if (due <= now) due = now + step;
            insert(Call{When{due, call.when.second}, &name, call.interval});
        }
        // The operation and its name belong to the registry and outlive the Name, which the
        // call may reuse.
        const OpInfo& op = *name.info;
        if (Runtime* rt = b->object().runtime())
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
    compact();
}

}  // namespace td
