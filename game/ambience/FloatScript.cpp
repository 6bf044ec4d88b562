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
    // Increments, not offsets: the bob is the sum of the steps.
    Vec3 p = object().position();
    p.y += wave * height;
    object().set_position(p);
    Vec3 e = object().euler();
    e.x += 2 * wave;
    object().set_euler(e);
}

}  // namespace td
