/*
 * Toggles a sprite renderer from a repeating call set up at the start.
 */
#include "game/ambience/blink.h"

#include "platform/core/Object.h"
#include "platform/render/SceneComponents.h"

namespace td {

namespace {
constexpr float kInterval = 0.27f;  // seconds between two flips, and before the first
}

void blink::describe(ClassBuilder<blink>& c) {
    c.op("blinking", &blink::blinking);
}

void blink::started() {
    sp = object().get_component<SpriteRenderer>();
    invoke_repeating(&blink::blinking, kInterval, kInterval);
}

void blink::blinking() {
    // Flips the renderer's present state, so blinking resumes from whatever state it was left in.
    if (object().shown() && sp) sp->set_enabled(!sp->is_enabled());
}

}  // namespace td
