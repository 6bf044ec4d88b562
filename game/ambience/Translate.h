#pragma once
// Turns and then moves its object by fixed amounts each frame, both in the object's own axes.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Translate : public Behaviour {
public:
    // Scene values: degrees per frame.
    float RotationSpeedX = 0;
    float RotationSpeedY = 0;
    float RotationSpeedZ = 0;
    // Scene values: units per frame.
    float TranslationSpeedX = 0;
    float TranslationSpeedY = 0;
    float TranslationSpeedZ = 0;

    static void describe(ClassBuilder<Translate>& c);
    void frame() override;
};

}  // namespace td
