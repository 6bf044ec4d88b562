// Trigger and collision events: contacts of one step gathered from Bullet's manifolds, compared
// with the pairs touching after the last step, and delivered to both objects' components.
#include <algorithm>

#include "platform/physics/BulletWorld.h"

namespace td {

using detail::collider_of;
using detail::Owner;
using detail::owner_of;
using detail::Pair;
using detail::PairKey;
using detail::Touch;
using ColliderRec = detail::ColliderRec;
using Mode = detail::Mode;

namespace {

// Contact distances: a pair starts touching when closer than kBegin and keeps touching while
// closer than kKeep, so resting contacts that jitter do not start over.
constexpr float kBegin = 0.001f;
constexpr float kKeep = 0.01f;

// The smallest distance between two given colliders among a pair test's points.
struct NearestPoint : btCollisionWorld::ContactResultCallback {
    ColliderRec &a, &b;
    float dist = 1e30f;
    NearestPoint(ColliderRec& a_, ColliderRec& b_) : a(a_), b(b_) {}
    btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        ColliderRec* c0 = collider_of(owner_of(w0->getCollisionObject()), i0);
        ColliderRec* c1 = collider_of(owner_of(w1->getCollisionObject()), i1);
        if ((c0 == &a && c1 == &b) || (c0 == &b && c1 == &a))
            dist = std::min(dist, float(pt.getDistance()));
        return 0;
    }
};

btCollisionObject* bullet_object(ColliderRec& r) {
    if (r.mode == Mode::Child) return r.body && r.body->body ? r.body->body.get() : nullptr;
    return r.obj.get();
}

enum class EventKind { Enter, Stay, Exit, Collide };

struct Side {
    Ref<Collider> self, other;
    Ref<Object> body_object;  // the object of self's body when it differs from self's object
    Collision collision;
};

struct Event {
    EventKind kind;
    Side sides[2];
};

// Each side's components (and its body object's) hear of the other collider.
void deliver(Runtime* rt, Event& e) {
    for (int i = 0; i < 2; ++i) {
        Side& s = e.sides[i];
        Collider* self = s.self.get();
        Collider* other = s.other.get();
        if (!self || !other) return;
        std::vector<Ref<Component>> receivers;
        auto gather = [&](Object& o) {
            if (!o.shown()) return;
            for (auto& c : o.components())
                if (c->is_enabled()) receivers.emplace_back(c.get());
        };
        gather(self->object());
        if (Object* bo = s.body_object.get()) gather(*bo);
        for (auto& ref : receivers) {
            Component* c = ref.get();
            Collider* oth = s.other.get();
            if (!c || !oth) continue;
            switch (e.kind) {
                case EventKind::Enter:
                    rt->guarded(*c, "trigger_enter", [&] { c->trigger_enter(*oth); });
                    break;
                case EventKind::Stay:
                    rt->guarded(*c, "trigger_stay", [&] { c->trigger_stay(*oth); });
                    break;
                case EventKind::Exit:
                    rt->guarded(*c, "trigger_exit", [&] { c->trigger_exit(*oth); });
                    break;
                case EventKind::Collide: {
                    Collision copy = s.collision;
                    rt->guarded(*c, "collision_enter", [&] { c->collision_enter(copy); });
                    break;
                }
            }
        }
    }
}

}  // namespace

void PhysicsWorld::Impl::events() {
    touches.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0 || world.is_predictive(m)) continue;
        const Owner* o0 = owner_of(m->getBody0());
        const Owner* o1 = owner_of(m->getBody1());
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderRec* c0 = collider_of(o0, pt.m_index0);
            ColliderRec* c1 = collider_of(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool swap = c1->seq < c0->seq;
            ColliderRec* a = swap ? c1 : c0;
            ColliderRec* b = swap ? c0 : c1;
            Touch t{PairKey{a->seq, b->seq},
                    uint32_t(touches.size()),
                    a,
                    b,
                    float(pt.getDistance()),
                    &pt,
                    swap,
                    {},
                    {}};
            touches.push_back(t);
        }
    }
    // One touch a pair: the nearest of its points, the first of equals in Bullet's order.
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    size_t kept = 0;
    for (size_t i = 0; i < touches.size();) {
        Touch best;
        best.key = touches[i].key;
        for (; i < touches.size() && touches[i].key == best.key; ++i)
            if (!(touches[i].dist >= best.dist)) best = touches[i];
        if (best.pt) {
            const btManifoldPoint& pt = *best.pt;
            best.point =
                (td_vec(pt.getPositionWorldOnA()) + td_vec(pt.getPositionWorldOnB())) * 0.5f;
            // normalWorldOnB points from body 1 towards body 0.
            const Vec3 n01 = td_vec(pt.m_normalWorldOnB);
            best.normal_to_a = best.swap ? -n01 : n01;
        }
        touches[kept++] = best;
    }
    touches.resize(kept);
    auto touching = [&](const PairKey& key) {
        auto it = std::lower_bound(touches.begin(), touches.begin() + ptrdiff_t(kept), key,
                                   [](const Touch& t, const PairKey& k) { return t.key < k; });
        return it != touches.begin() + ptrdiff_t(kept) && it->key == key;
    };

    // Bullet drops a box's contact points as soon as it is not touching, so a solid pair that
    // touched last step and has no points now is measured: still closer than kKeep, it goes on
    // touching instead of hitting anew when it comes back.
    for (const Pair& p : pairs) {
        if (p.trigger || touching(p.key)) continue;
        Collider* ca = p.a.get();
        Collider* cb = p.b.get();
        if (!ca || !cb || !ca->rec_ || !cb->rec_) continue;
        ColliderRec& ra = *ca->rec_;
        ColliderRec& rb = *cb->rec_;
        if (ra.mode == Mode::None || rb.mode == Mode::None || ra.trigger || rb.trigger) continue;
        btCollisionObject* oa = bullet_object(ra);
        btCollisionObject* ob = bullet_object(rb);
        if (!oa || !ob || oa == ob) continue;
        NearestPoint near(ra, rb);
        near.m_closestDistanceThreshold = kKeep;
        world.contactPairTest(oa, ob, near);
        if (near.dist < kKeep)
            touches.push_back(Touch{p.key, 0, &ra, &rb, near.dist, nullptr, false, {}, {}});
    }
    if (touches.size() > kept)
        std::sort(touches.begin(), touches.end(),
                  [](const Touch& x, const Touch& y) { return x.key < y.key; });

    now.clear();
    std::vector<Event> out;
    auto side = [](ColliderRec& self, ColliderRec& other) {
        Side s;
        s.self = self.c;
        s.other = other.c;
        if (self.body && &self.body->rb->object() != &self.c->object())
            s.body_object = &self.body->rb->object();
        return s;
    };
    auto velocity = [](const ColliderRec& r) {
        return r.body && r.body->body ? r.body->pre_velocity : Vec3{};
    };
    auto by_key = [](const Pair& p, const PairKey& k) { return p.key < k; };
    for (const Touch& t : touches) {
        if (!t.a) continue;  // no point nearer than Bullet's far limit
        const PairKey& key = t.key;
        const bool trigger = t.a->trigger || t.b->trigger;
        auto old = std::lower_bound(pairs.begin(), pairs.end(), key, by_key);
        const bool was = old != pairs.end() && old->key == key && old->trigger == trigger;
        if (t.dist >= (was ? kKeep : kBegin)) continue;
        now.push_back(Pair{key, t.a->c, t.b->c, trigger});
        Event e{trigger ? EventKind::Enter : EventKind::Collide,
                {side(*t.a, *t.b), side(*t.b, *t.a)}};
        if (!trigger) {
            if (was) continue;
            Collision& ca = e.sides[0].collision;
            ca.other = t.b->c;
            ca.object = &t.b->c->object();
            ca.point = t.point;
            ca.normal = t.normal_to_a.normalized();
            ca.relative_velocity = velocity(*t.a) - velocity(*t.b);
            Collision& cb = e.sides[1].collision;
            cb.other = t.a->c;
            cb.object = &t.a->c->object();
            cb.point = t.point;
            cb.normal = -ca.normal;
            cb.relative_velocity = -ca.relative_velocity;
            out.push_back(e);
            continue;
        }
        if (!was) out.push_back(e);
        e.kind = EventKind::Stay;
        out.push_back(e);
    }
    // Exits, for pairs whose colliders are both still in the world.
    for (const Pair& p : pairs) {
        const PairKey& key = p.key;
        if (!p.trigger) continue;
        if (auto it = std::lower_bound(now.begin(), now.end(), key, by_key);
            it != now.end() && it->key == key)
            continue;
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b || !a->rec_ || !b->rec_) continue;
        if (a->rec_->mode == Mode::None || b->rec_->mode == Mode::None) continue;
        if (!(a->rec_->trigger || b->rec_->trigger)) continue;
        Event e{EventKind::Exit, {side(*a->rec_, *b->rec_), side(*b->rec_, *a->rec_)}};
        // Keep the pair order among the others.
        auto at = std::find_if(out.begin(), out.end(), [&](const Event& x) {
            const Collider* xa = x.sides[0].self.get();
            const Collider* xb = x.sides[1].self.get();
            if (!xa || !xb || !xa->rec_ || !xb->rec_) return false;
            return PairKey{xa->rec_->seq, xb->rec_->seq} > key;
        });
        out.insert(at, e);
    }
    pairs.swap(now);
    now.clear();
    for (Event& e : out)
        deliver(rt, e);
}

}  // namespace td
