#include "platform/core/DelayedCalls.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SameText.h"
#include "platform/log/Log.h"

namespace td {

namespace {
// Void calls that make the queue be squeezed (when they are half of it, too).
constexpr size_t kSqueezeAt = 64;
// What a call without an argument passes.
const Arg kNoArg;

// Front entries taken from the plain queue before it is moved up.
constexpr size_t kMoveUpAt = 64;
// How far from its back a call may go into the plain queue (the others go in the heap).
constexpr size_t kNearBack = 8;

// The heap's order: the call that runs first on top.
template <class C>
bool runs_later(const C& a, const C& b) {
    return a.when.first > b.when.first ||
           (a.when.first == b.when.first && a.when.second > b.when.second);
}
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
        if (!t.names.empty()) purge([&](const Name& n) { return n.target == &t; });
        t.names.clear();
        t.behaviour = Ref<Behaviour>(&b);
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

void DelayedCalls::push(const Call& c) {
    ++c.name->pending;
    if (queue_head_ == queue_.size()) {
        queue_.clear();
        queue_head_ = 0;
    } else if (queue_head_ >= kMoveUpAt && queue_head_ * 2 >= queue_.size()) {
        queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(queue_head_));
        queue_head_ = 0;
    }
    // Its place in the plain queue, looked for among the last few calls only.
    const size_t near = queue_.size() - std::min(queue_.size() - queue_head_, kNearBack);
    size_t at = queue_.size();
    while (at > near && runs_later(queue_[at - 1], c))
        --at;
    if (at == queue_head_ || !runs_later(queue_[at - 1], c)) {
        queue_.insert(queue_.begin() + ptrdiff_t(at), c);
        return;
    }
    heap_.push_back(c);
    std::push_heap(heap_.begin(), heap_.end(), runs_later<Call>);
}

bool DelayedCalls::pop_due(double now, Call& out) {
    const bool in_queue = queue_head_ < queue_.size();
    const bool in_heap = !heap_.empty();
    if (in_queue && (!in_heap || runs_later(heap_.front(), queue_[queue_head_]))) {
        if (queue_[queue_head_].when.first > now) return false;
        out = queue_[queue_head_++];
        return true;
    }
    if (!in_heap || heap_.front().when.first > now) return false;
    std::pop_heap(heap_.begin(), heap_.end(), runs_later<Call>);
    out = heap_.back();
    heap_.pop_back();
    return true;
}

void DelayedCalls::void_calls(Name& n) {
    if (n.pending == 0) return;
    ++n.cancels;
    void_ += n.pending;
    n.pending = 0;
}

template <class Pred>
void DelayedCalls::purge(Pred&& freed) {
    auto out = [&](const Call& c) { return freed(*c.name) || !c.counts(); };
    queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(queue_head_));
    queue_head_ = 0;
    std::erase_if(queue_, out);
    std::erase_if(heap_, out);
    std::erase_if(waiting_, out);
    std::make_heap(heap_.begin(), heap_.end(), runs_later<Call>);
    void_ = 0;
}

void DelayedCalls::drop_gone_targets() {
    purge([](const Name& n) { return !n.target->behaviour; });
    std::erase_if(targets_, [](const auto& entry) { return !entry.second.behaviour; });
    last_key_ = nullptr;
    last_target_ = nullptr;
}

bool DelayedCalls::add(Behaviour& b, std::string_view op, double due, double interval) {
    Name* n = name_for(b, op);
    if (!n) return false;
    if (void_ >= kSqueezeAt && void_ * 2 >= queued()) purge([](const Name&) { return false; });
    push(Call{When{due, next_seq_++}, n, n->cancels, interval});
    return true;
}

void DelayedCalls::cancel(const Behaviour& b, std::string_view op) {
    if (Name* n = find(b, op)) void_calls(*n);
}

void DelayedCalls::cancel_all(const Behaviour& b) {
    if (const Target* t = target_of(b))
        for (auto& n : t->names)
            void_calls(*n);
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
    // A call scheduled while these run waits a frame, even when it is due already; calls are
    // taken in order, so one that a call of the frame cancels or schedules is seen as such.
    const uint64_t horizon = next_seq_;
    waiting_.clear();
    Call call;
    while (pop_due(now, call)) {
        if (!call.counts()) {
            --void_;
            continue;
        }
        if (call.when.second >= horizon) {
            waiting_.push_back(call);
            continue;
        }
        Name& name = *call.name;
        --name.pending;
        Behaviour* b = name.target->behaviour.get();
        if (!b) continue;
        if (call.interval >= 0) {
            // Repeating: one interval on, or one interval after now when the frame ran past
            // that too (missed runs are dropped); at least one step so 0 cannot spin.
            const double step = std::max(call.interval, 1e-4);
            double due = call.when.first + step;
            if (due <= now) due = now + step;
            push(Call{When{due, call.when.second}, &name, name.cancels, call.interval});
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
    // Back in, as they were: they count already.
    for (const Call& c : waiting_) {
        --c.name->pending;
        push(c);
    }
    waiting_.clear();
}

}  // namespace td
