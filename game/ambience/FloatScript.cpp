#include "game/ambience/FloatScript.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Random.h"

namespace td {

namespace {

// The pitch swings by this many degrees per frame at the crest.
constexpr float kPitchStep = 2;
// Bounds of the frequencies and the step a scene may give, per second and in world units.
constexpr double kMaxFrequency = 100;
constexpr double kMaxHeight = 10;

}  // namespace

void FloatScript::describe(ClassBuilder<FloatScript>& c) {
    c.field("frequMin", &FloatScript::frequMin).range(0, kMaxFrequency);
    c.field("frequMax", &FloatScript::frequMax).range(0, kMaxFrequency);
    c.field("height", &FloatScript::height).range(-kMaxHeight, kMaxHeight);
    c.state("randomInterval", &FloatScript::randomInterval);
}

void FloatScript::started() {
    randomInterval = runtime().random().range(frequMin, frequMax);
}

void FloatScript::frame() {
    const float wave = float(std::cos(time().game_time * double(randomInterval)));
    // Increments, not offsets: the bob is the sum of the steps.
    Object& o = object();
    Vec3 p = o.position();
    p.y += wave * height;
    o.set_position(p);
    // The pitch as the object's angles read now (heading and roll as they are).
    Vec3 e = o.euler();
    e.x += kPitchStep * wave;
    o.set_euler(e);
}

}  // namespace td
