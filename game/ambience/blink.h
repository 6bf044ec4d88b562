#pragma once
// A sprite that blinks: every 0.27 s it flips whether its sprite renderer draws, while its
// object is shown (the repeating call keeps going while it is hidden, changing nothing).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class SpriteRenderer;

class blink : public Behaviour {
public:
    static void describe(ClassBuilder<blink>& c);
    void started() override;

    // One blink step.
    void blinking();

private:
    Ref<SpriteRenderer> sp;  // the object's own sprite renderer
};

}  // namespace td
