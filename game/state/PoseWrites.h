#pragma once
// Transform writes for behaviours that set a pose every frame: an object is written only when
// the value differs from what it holds, so an object at rest keeps its cached world pose and
// the physics world, cameras and sound do no work for it. Each write stores exactly what the
// Object setter would store (same operations on the same values); "differs" means in the bits,
// so a write of -0 over 0 still happens.
//
// The rotation memos keep the quaternion of the last angles (or direction) asked for, so a
// behaviour whose angles did not change pays no sine or cosine for them.
#include <cstring>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace td {

inline bool same_bits(Vec3 a, Vec3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool same_bits(Quat a, Quat b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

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
        if (!valid_ || std::memcmp(&degrees, &degrees_, sizeof degrees) != 0 ||
            !same_bits(axis, axis_)) {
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

inline void write_local_position(Object& o, Vec3 p) {
    if (!same_bits(o.local_position(), p)) o.set_local_position(p);
}

// The object keeps rotations unit length: compared as it would store q. It normalises what it
// is given, so it gets the normalised value when that comes back as it is from its quick test
// (the object then stores the very same bits without a second square root and division).
inline void write_local_rotation(Object& o, Quat q) {
    const Quat n = q.normalized();
    if (same_bits(o.local_rotation(), n)) return;
    o.set_local_rotation(n.unit_as_is() ? n : q);
}

// set_position: the world point taken into the parent's space as Object does it.
inline void write_position(Object& o, Vec3 p) {
    const Object* parent = o.parent();
    write_local_position(o, parent ? parent->world_to_local().transform_point(p) : p);
}

// set_rotation, alike.
inline void write_rotation(Object& o, Quat q) {
    const Object* parent = o.parent();
    write_local_rotation(o, parent ? parent->rotation().inverse() * q : q);
}

inline void write_local_euler(Object& o, Vec3 degrees, EulerRotation& memo) {
    write_local_rotation(o, memo(degrees));
}

inline void write_euler(Object& o, Vec3 degrees, EulerRotation& memo) {
    write_rotation(o, memo(degrees));
}

// translate(d, Space::Self): d turned by the object's rotation, added to its position.
inline void write_translate_self(Object& o, Vec3 d) {
    write_position(o, o.position() + o.rotation() * d);
}

// look_at(target, up) for an object whose world position is `here`.
inline void write_look_at(Object& o, Vec3 here, Vec3 target, LookRotation& memo,
                          Vec3 up = Vec3::up()) {
    const Vec3 d = target - here;
    if (d.sqr_length() < 1e-12f) return;
    write_rotation(o, memo(d, up));
}

}  // namespace td
