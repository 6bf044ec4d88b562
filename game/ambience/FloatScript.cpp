#include "game/ambience/FloatScript.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Random.h"

namespace td {

void FloatScript::describe(ClassBuilder<FloatScript>& c) {
    c.field("frequMin", &FloatScript::frequMin);
    c.field("frequMax", &FloatScript::frequMax);
    c.field("height", &FloatScript::height);
}

void FloatScript::started() {
    randomInterval = runtime().random().range(frequMin, frequMax);
}

void FloatScript::frame() {
    const float wave = float(std::cos(time().game_time * double(randomInterval)));
    // Increments, not offsets: the bob is the sum of the steps. Both angles and position are
    // read before either is written: a position write leaves the rotation as it was, and the
    // object's kept world rotation stays good for the read.
    Object& o = object();
    Vec3 p = o.position();
    Vec3 e = o.euler();
    p.y += wave * height;
    o.set_position(p);
    e.x += 2 * wave;
    o.set_rotation(turn(e));
}

}  // namespace td
