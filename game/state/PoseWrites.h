#pragma once
// Memos for behaviours that set a pose every frame. Object's setters already skip a write of the
// value held; these keep the quaternion of the last angles (or direction) asked for, so a
// behaviour whose angles did not change pays no sine or cosine for them either. Each gives the
// very bits the plain Quat function gives.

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

// An object's world position, read again only after it (or a parent) may have moved: for
// targets that mostly stand still.
class PositionReading {
public:
    Vec3 operator()(const Object& o) {
        // Held by reference: another object may later sit where a removed one was.
        if (object_.get() != &o || o.world_version() != version_) {
            object_ = &o;
            version_ = o.world_version();
            position_ = o.position();
        }
        return position_;
    }

private:
    Ref<const Object> object_;
    uint64_t version_ = 0;
    Vec3 position_;
};

// look_at(target, up) for an object whose world position is `here`.
inline void write_look_at(Object& o, Vec3 here, Vec3 target, LookRotation& memo,
                          Vec3 up = Vec3::up()) {
    const Vec3 d = target - here;
    if (d.sqr_length() < 1e-12f) return;
    o.set_rotation(memo(d, up));
}

}  // namespace td
