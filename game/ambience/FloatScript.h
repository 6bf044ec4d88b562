#pragma once
// A bob for objects floating on water: each frame it nudges the height and the pitch by a
// cosine of the game time, at a frequency drawn once when the scene starts.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class FloatScript : public Behaviour {
public:
    // Scene values.
    float frequMin = 1;     // lowest angular frequency
    float frequMax = 2.2f;  // highest angular frequency
    float height = 0.014f;  // vertical step per frame at the crest

    // Run-time state.
    float randomInterval = 0;  // the frequency drawn at scene start

    static void describe(ClassBuilder<FloatScript>& c);
    void started() override;
    void frame() override;
};

}  // namespace td
