// The runtime: the scene's objects, the per-class hook lists, calls by name, delayed calls and
// routines, and the frame that runs them in order.
//
// Sections (marked "// ---- name ----"):
//   hook lists    per-class lists in creation order, and running a hook over one
//   objects       roots, activation and the live lists, finding, instancing, removal
//   calls         exceptions from hooks, operations by name, messages, routines
//   the frame     starts, Runtime::step, the end of a frame and a requested scene load
#include "platform/core/Runtime.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"

namespace td {

namespace {
constexpr int kMaxFixedStepsPerFrame = 10;  // beyond this a slow frame drops game time
}  // namespace

// ---- hook lists ----

std::vector<Component*>::iterator Runtime::seq_position(std::vector<Component*>& items,
                                                        uint64_t seq) {
    // Binary search for the first entry whose seq_ is not below seq. It needs the list sorted by
    // seq_ and free of nulls, which insert and erase keep.
    return std::lower_bound(items.begin(), items.end(), seq,
                            [](const Component* c, uint64_t s) { return c->seq_ < s; });
}

void Runtime::HookList::insert(Component& c) {
    auto it = seq_position(items, c.seq_);
    // Inserting a component that is already listed changes nothing, so the version moves only when
    // positions do.
    if (it != items.end() && *it == &c) return;
    items.insert(it, &c);
    ++version;
}

void Runtime::HookList::erase(Component& c) {
    auto it = seq_position(items, c.seq_);
    if (it == items.end() || *it != &c) return;
    items.erase(it);
    ++version;
}

// Visits the entries in order of attachment, each once, as the list stands when the cursor gets
// there: hooks may enable, disable, add and remove components while it runs. One removed before
// it is reached is skipped; one added behind the cursor or attached after `end_seq` waits.
template <class Fn>
void Runtime::run_hook(HookList& list, uint64_t end_seq, Fn&& fn) {
    // i is the position of the next entry and next the lowest seq_ not yet visited. When a hook
    // changes the list, i is found again from next. With entries 3, 5, 8, if the hook of 5 removes
    // 3, the list becomes 5, 8 and the old i of 2 would miss 8; searching for 6 gives position 1,
    // which is 8.
    size_t i = 0;
    uint64_t next = 0;
    uint64_t version = list.version;
    for (;;) {
        if (version != list.version) {
            i = size_t(seq_position(list.items, next) - list.items.begin());
            version = list.version;
        }
        if (i >= list.items.size()) break;
        Component* c = list.items[i++];
        // The list is sorted, so everything after this entry is also at or beyond end_seq.
        if (c->seq_ >= end_seq) break;
        // Noted before the hook runs, so the cursor does not need c afterwards.
        next = c->seq_ + 1;
        fn(*c);
    }
}

Runtime::Runtime(Registry& registry, Log& log, Prefs& prefs, Clock& clock, Assets& assets,
                 Random& random)
    : registry_(registry),
      log_(log),
      prefs_(prefs),
      clock_(clock),
      assets_(assets),
      random_(random) {}

Runtime::~Runtime() {
    // Tear down the scene while modules still exist, so they can forget their components.
    std::vector<Object*> all;
    // Collected first because destroy_now erases from roots_ while it works.
    for (auto& r : roots_)
        all.push_back(r.get());
    for (auto* o : all)
        destroy_now(*o);
    roots_.clear();
    routines_.clear();
    // These lists hold plain pointers into modules_, so they are emptied before the modules go.
    for (auto* list :
         {&input_modules_, &physics_modules_, &animation_modules_, &draw_modules_, &end_modules_})
        list->clear();
    modules_.clear();
}

void Runtime::list_phases(Module* m, PhaseMask phases) {
    // A module may ask for several phases and is then listed in each; within a phase, modules run
    // in the order they were listed.
    auto add = [&](Phase p, std::vector<Module*>& list) {
        if (phases & PhaseMask(p)) list.push_back(m);
    };
    add(Phase::Input, input_modules_);
    add(Phase::Physics, physics_modules_);
    add(Phase::Animation, animation_modules_);
    add(Phase::Draw, draw_modules_);
    add(Phase::End, end_modules_);
}

// ---- objects ----

Object& Runtime::add_root(std::unique_ptr<Object> o) {
    Object& ref = *o;
    // Stored and attached before activation, so hooks that run during activate already find the
    // object in the scene.
    roots_.push_back(std::move(o));
    ref.attach_runtime(this);
    activate(ref);
    return ref;
}

void Runtime::add_roots(std::vector<std::unique_ptr<Object>> objects) {
    // Every object is attached before the first one is activated, so a created() hook in the first
    // can find the last. The Refs cover objects that an earlier object's hooks destroyed.
    std::vector<Ref<Object>> added;
    for (auto& o : objects) {
        added.emplace_back(o.get());
        roots_.push_back(std::move(o));
        roots_.back()->attach_runtime(this);
    }
    for (auto& r : added)
        if (Object* o = r.get()) activate(*o);
}

// Hands over ownership of a root without running any hook or teardown, and returns null if o is
// not a root. put_root is the way back.
std::unique_ptr<Object> Runtime::take_root(Object& o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &o; });
    if (it == roots_.end()) return nullptr;
    auto self = std::move(*it);
    roots_.erase(it);
    return self;
}

void Runtime::put_root(std::unique_ptr<Object> o) {
    roots_.push_back(std::move(o));
}

void Runtime::component_added(Component& c) {
    if (!c.class_info_) c.class_info_ = registry_.find(typeid(c));
    // A class registered under a base's entry keeps every hook: only its own mask is known.
    c.hooks_ = c.class_info_ && c.class_info_->type == typeid(c) ? c.class_info_->hooks : kAllHooks;
    // Numbers only grow, so appending here keeps components_ and the class lists in seq_ order.
    // The binary searches in still_listed and the hook lists depend on that.
    c.seq_ = next_seq_++;
    components_.push_back(&c);
    if (has_hook(c.hooks_, Hook::Overlay)) overlay_components_.push_back(&c);
    for (auto& [type, list] : class_lists_)
        if (list.match(&c)) list.items.push_back(&c);
}

Runtime::ClassList& Runtime::class_list(std::type_index type, bool (*match)(Component*)) {
    auto [it, added] = class_lists_.try_emplace(type);
    ClassList& list = it->second;
    // The first request for a type scans all components; after that component_added and
    // destroy_now keep the list current. Nulls are skipped because components_ has holes between a
    // removal and the end of the frame.
    if (added) {
        list.match = match;
        for (Component* c : components_)
            if (c && match(c)) list.items.push_back(c);
    }
    return list;
}

// v.c is compared but never followed, so it may belong to a component that has been destroyed
// since the visit was noted.
bool Runtime::still_listed(const ClassList& list, Visit v) {
    auto it = std::lower_bound(list.items.begin(), list.items.end(), v.seq,
                               [](const Component* c, uint64_t s) { return c->seq_ < s; });
    return it != list.items.end() && *it == v.c;
}

void Runtime::object_moved(Object& o) {
    // The flag says that o has an entry in moved_; destroy_now relies on it to blank that entry
    // before the object is freed.
    o.move_listed_ = true;
    moved_.push_back(&o);
}

void Runtime::take_moved_objects(std::vector<Object*>& out) {
    out.clear();
    for (Object* o : moved_)
        if (o) {
            o->move_listed_ = false;
            // A watched object that leaves the list counts as unlisted again, in its own total
            // and, through add_unlisted_above, in the totals above it. destroy_now later subtracts
            // the same total when the tree leaves its parent.
            if (o->watch_moves_) {
                ++o->unlisted_watched_;
                o->add_unlisted_above(1);
            }
            out.push_back(o);
        }
    moved_.clear();
}

std::vector<Object*> Runtime::take_moved_objects() {
    std::vector<Object*> out;
    out.reserve(moved_.size());
    take_moved_objects(out);
    return out;
}

void Runtime::visit_activation(Object& o) {
    if (!o.active_self() || o.removal_pending()) return;
    // Goes by index and asks for the size each time, because created() and enabled() may add
    // components to this object.
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (!c.created_) {
            // Set before the call, so a hook that leads back here does not create the component
            // twice.
            c.created_ = true;
            guarded(c, "created", [&] { c.created(); });
        }
        // created() has run by now whether or not the component is enabled; enabled() follows only
        // if update_live finds it live.
        update_live(c);
        if (!o.shown()) return;  // a hook hid the object
    }
    for (size_t i = 0; i < o.child_count(); ++i)
        visit_activation(*o.child(i));
}

void Runtime::activate(Object& o) {
    // An object under a hidden parent is left alone; its hooks run when object_activation_changed
    // shows the tree.
    if (o.shown()) visit_activation(o);
}

void Runtime::update_live(Component& c) {
    bool now = c.enabled_ && c.object_->shown() && !c.object_->removal_pending();
    // Makes repeated calls harmless: enabled() and disabled() run only on a real change of state,
    // and so alternate.
    if (now == c.live_) return;
    c.live_ = now;
    const std::pair<Hook, HookList*> lists[] = {{Hook::PhysicsStep, &physics_step_list_},
                                                {Hook::Frame, &frame_list_},
                                                {Hook::LateFrame, &late_frame_list_}};
    // A component switched off before its start loses its place in the queue and gets it back when
    // it is live again. Once started_ is set it is never queued again.
    if (now && !c.started_) pending_starts_.insert(c);
    if (!now) pending_starts_.erase(c);
    // Lists and live_ are settled before the hook below runs, so a hook that toggles its own
    // component finds a consistent state.
    for (auto [hook, list] : lists)
        if (has_hook(c.hooks_, hook)) now ? list->insert(c) : list->erase(c);
    if (now)
        guarded(c, "enabled", [&] { c.enabled(); });
    else
        guarded(c, "disabled", [&] { c.disabled(); });
}

void Runtime::object_activation_changed(Object& o) {
    if (o.shown()) {
        visit_activation(o);
        return;
    }
    // Visits the whole tree, including parts that were hidden already; update_live returns at once
    // for components that were not live.
    std::function<void(Object&)> off = [&](Object& x) {
        for (size_t i = 0; i < x.components().size(); ++i)
            update_live(*x.components()[i]);
        for (size_t i = 0; i < x.child_count(); ++i)
            off(*x.child(i));
    };
    off(o);
}

void Runtime::component_enabled_changed(Component& c) {
    // Covers a component that visit_activation has not created yet, so that created() still comes
    // before enabled().
    if (c.enabled_ && c.object_->shown() && !c.created_) {
        c.created_ = true;
        guarded(c, "created", [&] { c.created(); });
    }
    update_live(c);
}

// Visits parents before children and includes hidden objects and those awaiting removal, so
// callers filter for themselves.
void Runtime::for_each_object(const std::function<void(Object&)>& fn) const {
    std::function<void(Object&)> walk = [&](Object& o) {
        fn(o);
        for (size_t i = 0; i < o.child_count(); ++i)
            walk(*o.child(i));
    };
    for (size_t i = 0; i < roots_.size(); ++i)
        walk(*roots_[i]);
}

Object* Runtime::find_path(std::string_view path) const {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    // "/A/B/C" splits into first "A" and rest "B/C". If several roots are called A, the next is
    // tried when the rest is not found under the one before.
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& r : roots_)
        if (r->name == first && !r->removal_pending())
            if (Object* o = r->find(rest)) return o;
    return nullptr;
}

Object* Runtime::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        Object* o = find_path(name);
        // find_path does not ask whether its result is shown, so that test is made here.
        return o && o->shown() ? o : nullptr;
    }
    Object* found = nullptr;
    std::function<bool(Object&)> walk = [&](Object& o) {
        // Testing the object's own flag is enough, since the walk only gets here through active
        // parents. A hidden object hides its whole subtree from the search.
        if (!o.active_self() || o.removal_pending()) return false;
        if (o.name == name) {
            found = &o;
            return true;
        }
        for (size_t i = 0; i < o.child_count(); ++i)
            if (walk(*o.child(i))) return true;
        return false;
    };
    for (auto& r : roots_)
        if (walk(*r)) break;
    return found;
}

Object* Runtime::find_with_tag(std::string_view tag) const {
    auto all = find_all_with_tag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<Object*> Runtime::find_all_with_tag(std::string_view tag) const {
    std::vector<Object*> out;
    for_each_object([&](Object& o) {
        if (o.tag == tag && o.shown() && !o.removal_pending()) out.push_back(&o);
    });
    return out;
}

Object* Runtime::instantiate(const Object& prefab, Vec3 position, Quat rotation) {
    if (!cloner) {
        log_.error("instantiate: no cloner is set up");
        return nullptr;
    }
    auto copy = cloner(*this, prefab);
    if (!copy) return nullptr;
    // Placed and switched on before add_root, so created() and enabled() already see the final
    // position and rotation.
    copy->set_local_position(position);
    copy->set_local_rotation(rotation);
    copy->set_active(true);
    return &add_root(std::move(copy));
}

void Runtime::remove(Object& o) {
    if (o.removal_pending_) return;
    // Marks the whole tree at once, so a later remove() of a child does nothing. The objects
    // themselves stay in memory until end_frame passes the queued root to destroy_now.
    std::function<void(Object&)> mark = [&](Object& x) {
        x.removal_pending_ = true;
        for (size_t i = 0; i < x.child_count(); ++i)
            mark(*x.child(i));
    };
    bool was_shown = o.shown();
    mark(o);
    if (was_shown) object_activation_changed(o);
    removals_.push_back(&o);
}

void Runtime::remove(Object& o, float delay) {
    if (delay <= 0) {
        remove(o);
        return;
    }
    // The due time is game time, so it follows time_scale: asked for at 10 with a delay of 2.5 it
    // falls due at 12.5, which takes 5 real seconds at half speed.
    timed_removals_.push_back({&o, time_.game_time + delay});
}

// Tears the tree down at once, children before their parent and each object's components in order.
// When it returns, o has been freed and must not be used.
void Runtime::destroy_now(Object& o) {
    std::function<void(Object&)> down = [&](Object& x) {
        x.removal_pending_ = true;
        for (size_t i = 0; i < x.child_count(); ++i)
            down(*x.child(i));
        for (auto& c : x.components()) {
            // The removal mark makes the component not live, so a live one gets disabled() before
            // destroyed().
            update_live(*c);
            // Components that never had created() get no destroyed() either. Modules are told
            // afterwards, while the component still exists.
            if (c->created_) guarded(*c, "destroyed", [&] { c->destroyed(); });
            for (auto& m : modules_)
                m->component_removed(*c);
            auto it = std::find(components_.begin(), components_.end(), c.get());
            // Blanked instead of erased, so positions in components_ hold until end_frame closes
            // the gaps.
            if (it != components_.end()) *it = nullptr;
            if (has_hook(c->hooks_, Hook::Overlay))
                std::replace(overlay_components_.begin(), overlay_components_.end(), c.get(),
                             static_cast<Component*>(nullptr));
            components_dirty_ = true;
            ++components_removed_;
            // Class lists are erased from directly and thus hold no nulls, which still_listed
            // needs because its search follows every entry it probes.
            for (auto& [type, list] : class_lists_)
                if (list.match(c.get())) std::erase(list.items, c.get());
        }
        // Nothing lists it again while the rest of the tree is torn down.
        x.set_watch_moves(false);
        if (x.move_listed_) {
            // Leaves a null that take_moved_objects skips, where a pointer to a freed object would
            // otherwise remain.
            std::replace(moved_.begin(), moved_.end(), &x, static_cast<Object*>(nullptr));
            x.move_listed_ = false;
        }
    };
    down(o);
    // Routines of removed behaviours end now.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineSlot& s) {
                                       return !s.owner || s.owner->object().removal_pending();
                                   }),
                    routines_.end());
    if (Object* p = o.parent()) {
        // Must come before the erase below, while o still has its parent and its total can be
        // taken from those above.
        o.add_unlisted_above(-int64_t(o.unlisted_watched_));
        auto& sib = p->children_;
        sib.erase(std::remove_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == &o; }),
                  sib.end());
    } else {
        roots_.erase(
            std::remove_if(roots_.begin(), roots_.end(), [&](auto& c) { return c.get() == &o; }),
            roots_.end());
    }
}

void Runtime::clear_scene() {
    // A child marked to survive leaves its parent first (keeping its world pose); one inside
    // a surviving tree stays where it is.
    std::vector<Ref<Object>> lifted;
    // Gathered first because set_parent changes the tree being walked. Parents come before
    // children, which the next loop uses: with Level/Player/Gun and both Player and Gun marked,
    // Player is lifted, and Gun then has a surviving root and stays in its hand.
    for_each_object([&](Object& o) {
        if (o.parent() && o.keep_across_loads && !o.removal_pending()) lifted.emplace_back(&o);
    });
    for (auto& r : lifted)
        if (Object* o = r.get(); o && !o->root()->keep_across_loads) o->set_parent(nullptr, true);
    std::vector<Object*> doomed;
    for (auto& r : roots_)
        if (!r->keep_across_loads) doomed.push_back(r.get());
    for (auto* o : doomed)
        destroy_now(*o);
    // Removals asked for survivors still happen; those of the cleared scene read empty now.
    std::erase_if(removals_, [](const Ref<Object>& r) { return !r; });
    std::erase_if(timed_removals_, [](const TimedRemoval& t) { return !t.object; });
}

// ---- calls ----

void Runtime::report_exception(Component& c, const char* hook, const char* what) {
    log_.error(c.class_name() + "." + hook + " on " + c.object().path() + ": " + what);
}

bool Runtime::call(Component& c, std::string_view op, const Arg& arg) {
    // Turns false only when the registry refuses the call, for an unknown name or a wrong
    // argument. An exception thrown by the operation itself leaves it true.
    bool ok = true;
    guarded(c, "call", [&] {
        std::string err = registry_.call(c, op, arg);
        if (!err.empty()) {
            log_.error(err);
            ok = false;
        }
    });
    return ok;
}

void Runtime::send_message(Object& target, std::string_view op, const Arg& arg) {
    // Receivers are fixed before the first call, so components added by an operation do not get
    // this message, and those destroyed on the way read as empty.
    std::vector<Ref<Component>> receivers;
    std::function<void(Object&, bool)> gather = [&](Object& o, bool is_target) {
        // The target receives the message even when hidden; below it, hidden branches are left
        // out.
        if (!is_target && !o.shown()) return;
        for (auto& c : o.components())
            if (auto* info = c->class_info(); info && info->op(op)) receivers.emplace_back(c.get());
        for (size_t i = 0; i < o.child_count(); ++i)
            gather(*o.child(i), false);
    };
    gather(target, true);
    for (auto& r : receivers)
        if (Component* c = r.get()) call(*c, op, arg);
}

void Runtime::start_routine(Behaviour& owner, Routine r) {
    if (r.done()) return;
    // The slot stays local until the first wait. A routine that fails or finishes before then
    // never enters routines_, and its coroutine frame is destroyed with the slot on return.
    RoutineSlot slot{Ref<Behaviour>(&owner), &owner, std::move(r)};
    auto h = slot.routine.handle();
    h.resume();  // runs up to its first wait, as a call would
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            report_exception(owner, "routine", e.what());
        }
        return;
    }
    if (h.done()) return;
    auto& w = h.promise().wait;
    // At game time 12, a wait of 1.5 seconds falls due at 13.5. For next_frame() the frame number
    // below decides instead.
    slot.due = time_.game_time + (w.kind == RoutineWait::Kind::Seconds ? w.seconds : 0);
    slot.frame = time_.frame + 1;
    routines_.push_back(std::move(slot));
}

void Runtime::stop_all_routines(const Behaviour& owner) {
    // Only clears the owner, so a behaviour may call this from inside its own running routine
    // without destroying the frame it runs in. run_routines erases the slot later.
    for (auto& s : routines_)
        if (s.key == &owner && s.owner) s.owner = nullptr;
}

void Runtime::run_routines() {
    // Routines started during this pass are appended beyond n and get their first turn in the next
    // frame.
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        auto& s = routines_[i];
        Behaviour* owner = s.owner.get();
        if (!owner || s.routine.done()) continue;
        if (!owner->object().shown()) {
            // Paused while hidden: a wait for seconds does not run down either.
            if (s.routine.handle().promise().wait.kind == RoutineWait::Kind::Seconds)
                s.due += time_.delta;
            continue;
        }
        auto h = s.routine.handle();
        auto kind = h.promise().wait.kind;
        if (kind == RoutineWait::Kind::NextFrame && time_.frame < s.frame) continue;
        // The small tolerance keeps rounding in the summed game time from delaying a routine by a
        // frame.
        if (kind == RoutineWait::Kind::Seconds && time_.game_time + 1e-9 < s.due) continue;
        h.resume();
        auto& slot = routines_[i];  // resume may have started routines (vector grew)
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                report_exception(*owner, "routine", e.what());
            }
            // A routine that threw is dropped: without an owner its slot goes in the erase below.
            slot.owner = nullptr;
            continue;
        }
        if (h.done()) continue;
        auto& w = h.promise().wait;
        // Counted from now and not from the previous due time: a wait due at 1.50 but resumed at
        // 1.52 makes a following one-second wait due at 2.52.
        slot.due = time_.game_time + (w.kind == RoutineWait::Kind::Seconds ? w.seconds : 0);
        slot.frame = time_.frame + 1;
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(),
                       [](const RoutineSlot& s) { return !s.owner || s.routine.done(); }),
        routines_.end());
}

// ---- the frame ----

void Runtime::run_starts() {
    if (pending_starts_.items.empty()) return;
    // No upper bound here, so a component attached by a started() hook starts in the same pass.
    run_hook(pending_starts_, UINT64_MAX, [&](Component& c) {
        if (c.started_) return;
        // Set even when the class has no started() hook, because the physics, frame and late-frame
        // passes skip components that have not started.
        c.started_ = true;
        if (has_hook(c.hooks_, Hook::Started)) guarded(c, "started", [&] { c.started(); });
    });
    // Removes only those that started; one queued behind the cursor stays for the next run_starts.
    // The version is raised by hand because this bypasses HookList::erase.
    std::erase_if(pending_starts_.items, [](const Component* c) { return c->started_; });
    ++pending_starts_.version;
}

void Runtime::step(float real_dt) {
    time_.frame += 1;
    time_.unscaled_delta = real_dt;
    // With time_scale at 0, delta is 0 and game time stands still, while unscaled_delta and
    // real_time go on.
    time_.delta = real_dt * time_.time_scale;
    time_.game_time += time_.delta;
    time_.real_time += real_dt;
    // Moves a tenth of the way to the new delta each frame: from 0.016 towards 0.036 gives 0.018.
    time_.smooth_delta = lerp(time_.smooth_delta, time_.delta, 0.1f);

    run_starts();
    for (Module* m : input_modules_)
        m->input_phase(*this);

    // Time too short for a whole step is carried over: 2.5 steps' worth runs two steps and leaves
    // half a step for the next frame.
    fixed_accumulator_ += time_.delta;
    int steps = 0;
    const float frame_delta = time_.delta;
    // The scale is tested again before each step, so a hook that pauses the game also ends this
    // loop.
    while (fixed_accumulator_ >= Time::kFixedStep - 1e-6 && time_.time_scale > 0) {
        fixed_accumulator_ -= Time::kFixedStep;
        if (++steps > kMaxFixedStepsPerFrame) {
            fixed_accumulator_ = 0;
            break;
        }
        // Run before each step, so components made in the previous step can take part in this one.
        run_starts();
        // Hooks and modules that read delta during a step see the fixed length; the frame's own
        // value is put back after the step.
        time_.delta = Time::kFixedStep;
        run_hook(physics_step_list_, next_seq_, [&](Component& c) {
            if (c.started_) guarded(c, "physics_step", [&] { c.physics_step(); });
        });
        for (Module* m : physics_modules_)
            m->physics_phase(*this, Time::kFixedStep);
        time_.delta = frame_delta;
    }

    run_starts();
    // next_seq_ is read when the pass begins, so components attached during it wait for the next
    // frame.
    run_hook(frame_list_, next_seq_, [&](Component& c) {
        if (c.started_) guarded(c, "frame", [&] { c.frame(); });
    });

    delayed_.run_due(time_.game_time, registry_, log_);
    run_routines();
    for (Module* m : animation_modules_)
        m->animation_phase(*this);

    // Runs after routines and animation, so it sees what they changed. Components created since
    // the last run_starts are skipped here because they have not started.
    run_hook(late_frame_list_, next_seq_, [&](Component& c) {
        if (c.started_) guarded(c, "late_frame", [&] { c.late_frame(); });
    });

    for (Module* m : draw_modules_)
        m->draw_phase(*this);
    end_frame();
}

void Runtime::end_frame() {
    for (auto& t : timed_removals_)
        if (t.object && t.due <= time_.game_time) remove(*t.object);
    timed_removals_.erase(std::remove_if(timed_removals_.begin(), timed_removals_.end(),
                                         [&](const TimedRemoval& t) {
                                             // remove() marks its object at once, so entries just
                                             // handled are dropped here, along with those whose
                                             // object was removed some other way.
                                             return !t.object || t.object->removal_pending();
                                         }),
                          timed_removals_.end());
    if (!removals_.empty()) {
        // Swapped out, so removals asked for by destroyed() hooks wait for the next frame.
        std::vector<Ref<Object>> doomed;
        doomed.swap(removals_);
        // The Ref is empty if this object already went with another tree in the same batch.
        for (auto& r : doomed)
            if (Object* o = r.get()) destroy_now(*o);
    }
    // Closes the gaps before the end modules run, so they find no nulls left by this frame's
    // removals.
    if (components_dirty_) {
        std::erase(components_, nullptr);
        std::erase(overlay_components_, nullptr);
        components_dirty_ = false;
    }
    for (Module* m : end_modules_)
        m->end_phase(*this);

    if (pending_scene_) {
        // Taken out before loading, so a request made by hooks during the load is kept for the end
        // of the next frame.
        SceneRequest req = std::move(*pending_scene_);
        pending_scene_.reset();
        load_scene_now(req);
    }
}

bool Runtime::load_scene_now(const SceneRequest& req) {
    if (!scene_loader) {
        log_.error("scene load requested but no scene loader is set up");
        return false;
    }
    // Modules hear of the new scene only when the loader reports success.
    if (!scene_loader(*this, req)) return false;
    for (auto& m : modules_)
        m->scene_loaded(*this);
    return true;
}

}  // namespace td
