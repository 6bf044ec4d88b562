#pragma once
// Memos for behaviours that set a pose every frame. Object's setters already skip a write of the
// value held; these keep the quaternion of the last angles (or direction) asked for, so a
// behaviour whose angles did not change pays no sine or cosine for them either. Each gives the
// very bits the plain Quat function gives.

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace td {

// Quat::from_euler(degrees), computed again only when the angles change.
class EulerRotation {
public:
    Quat operator()(Vec3 degrees) {
        if (!valid_ || !same_bits(degrees, in_)) {
            in_ = degrees;
            out_ = Quat::from_euler(degrees);
            valid_ = true;
        }
        return out_;
    }

private:
    bool valid_ = false;
    Vec3 in_;
    Quat out_;
};

// Quat::angle_axis(degrees, axis), alike.
class AxisRotation {
public:
    Quat operator()(float degrees, Vec3 axis) {
        if (!valid_ || !same_bits(degrees, degrees_) || !same_bits(axis, axis_)) {
            degrees_ = degrees;
            axis_ = axis;
            out_ = Quat::angle_axis(degrees, axis);
            valid_ = true;
        }
        return out_;
    }

private:
    bool valid_ = false;
    float degrees_ = 0;
    Vec3 axis_;
    Quat out_;
};

// Quat::from_euler(degrees) with each axis's turn kept apart: for angles of which only some
// change from frame to frame (a bob in pitch alone pays one sine and cosine, not three).
// The same turns multiplied in the same order as from_euler, so the same bits.
class EulerRotationByAxis {
public:
    Quat operator()(Vec3 degrees) {
        return heading_(degrees.y, Vec3::up()) * pitch_(degrees.x, Vec3::right()) *
               roll_(degrees.z, Vec3::forward());
    }

private:
    AxisRotation heading_, pitch_, roll_;
};

// Quat::look_rotation(forward, up), alike.
class LookRotation {
public:
    Quat operator()(Vec3 forward, Vec3 up) {
        if (!valid_ || !same_bits(forward, forward_) || !same_bits(up, up_)) {
            forward_ = forward;
            up_ = up;
            out_ = Quat::look_rotation(forward, up);
            valid_ = true;
        }
        return out_;
    }

private:
    bool valid_ = false;
    Vec3 forward_, up_;
    Quat out_;
};

// Quat::euler() of the last rotation asked for, alike: for objects that mostly stand still.
class EulerAngles {
public:
    Vec3 operator()(Quat q) {
        if (!valid_ || !same_bits(q, in_)) {
            in_ = q;
            out_ = q.euler();
            valid_ = true;
        }
        return out_;
    }

private:
    bool valid_ = false;
    Quat in_;
    Vec3 out_;
};

// Whether an object is as it was when last seen: the same object (held by reference: another
// may later sit where a removed one was) at the same world version. World versions only go up,
// so an equal one means nothing in the object's chain was written in between. The version is
// the caller's reading of o.world_version(), taken once for both calls.
class SeenVersion {
public:
    bool same(const Object& o, uint64_t version) const {
        return version == version_ && object_.get() == &o;
    }
    void see(const Object& o, uint64_t version) {
        if (object_.get() != &o) object_ = &o;
        version_ = version;
    }
    void forget() { object_ = nullptr; }

private:
    Ref<const Object> object_;
    uint64_t version_ = 0;
};

// An object's world position, read again only after it (or a parent) may have moved: for
// targets that mostly stand still.
class PositionReading {
public:
    Vec3 operator()(const Object& o) {
        const uint64_t v = o.world_version();
        if (!seen_.same(o, v)) {
            seen_.see(o, v);
            position_ = o.position();
        }
        return position_;
    }

private:
    SeenVersion seen_;
    Vec3 position_;
};

// An object's world forward direction, read again only after it (or a parent) may have moved.
class ForwardReading {
public:
    Vec3 operator()(const Object& o) {
        const uint64_t v = o.world_version();
        if (!seen_.same(o, v)) {
            seen_.see(o, v);
            forward_ = o.forward();
        }
        return forward_;
    }

private:
    SeenVersion seen_;
    Vec3 forward_;
};

// o.set_position(p), left out when it would change nothing: the same position asked for on an
// object that has not moved since the last such write. One write settles it (the local value it
// computes is what the object then holds), so a repeat finds nothing to do.
class PositionWrite {
public:
    void operator()(Object& o, Vec3 p) {
        if (same_bits(p, asked_) && seen_.same(o, o.world_version())) return;
        o.set_position(p);
        asked_ = p;
        seen_.see(o, o.world_version());
    }

private:
    SeenVersion seen_;
    Vec3 asked_;
};

// o.translate(d, space), left out when the same step last moved nothing (a step too small to
// change a bit, or none) and the object has not moved since. A step that moved it is taken
// again: a translate is not settled by one.
class TranslateWrite {
public:
    void operator()(Object& o, Vec3 d, Space space = Space::Self) {
        if (still_ && space == space_ && same_bits(d, step_) && seen_.same(o, o.world_version()))
            return;
        // A translate writes the object's own position only: its own count tells a move.
        const uint64_t before = o.transform_version();
        o.translate(d, space);
        still_ = o.transform_version() == before;
        if (!still_) return;
        step_ = d;
        space_ = space;
        seen_.see(o, o.world_version());
    }

private:
    bool still_ = false;  // the last step moved nothing
    SeenVersion seen_;    // the object after it
    Vec3 step_;
    Space space_ = Space::Self;
};

// look_at(target, up) for an object whose world position is `here`.
inline void write_look_at(Object& o, Vec3 here, Vec3 target, LookRotation& memo,
                          Vec3 up = Vec3::up()) {
    const Vec3 d = target - here;
    if (d.sqr_length() < 1e-12f) return;
    o.set_rotation(memo(d, up));
}

}  // namespace td
