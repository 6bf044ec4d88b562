#include "game/flight/speedometer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/state/MissionFlags.h"
#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Texture.h"
#include "platform/ui/Widgets.h"

namespace td {

Rect speedometer::dial_rect(float w, float h) {
    // Keep a strip below the dial as wide as the other instruments keep (2 % of the height).
    const float bottom = 0.98f * h;
    const float size = std::min(0.15f * w, bottom);
    return {0.45f * w, std::min(0.75f * h, bottom - size), size, size};
}

void speedometer::describe(ClassBuilder<speedometer>& c) {
    c.field("speedText", &speedometer::speedText).required().needs<Text>();
    c.field("dialTex", &speedometer::dialTex);
    c.field("needleTex", &speedometer::needleTex);
    c.field("topSpeed", &speedometer::topSpeed).range(0.001f, 1e6f);  // a divisor
    c.field("stopAngle", &speedometer::stopAngle);
    c.field("topSpeedAngle", &speedometer::topSpeedAngle);
    c.state("displayV", &speedometer::displayV);
    c.state("speedMov", &speedometer::speedMov);
    c.state("spText", &speedometer::spText);
}

void speedometer::started() {
    spText = speedText ? speedText->get_component<Text>() : nullptr;
    body = object().get_component<Rigidbody>();
}

void speedometer::frame() {
    const double v = body ? double(body->velocity().length()) : 0.0;
    const double t = dt();
    mph = v * 2.237 * t;
    kph = v * 3.6 * t;
    displayV = float(kph * 10);
    if (Text* label = spText.get()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", double(displayV));
        label->text = buf;
    }
    speedMov = displayV * 2;
}

void speedometer::overlay(Overlay& o) {
    // The overlay lies over every canvas: off while a dialog stands in for the flight.
    if (MissionFlags::isPause || MissionFlags::isComplete || MissionFlags::isFailed) return;
    const float w = float(o.screen_width()), h = float(o.screen_height());
    const Rect dial = dial_rect(w, h);
    const Vec2 centre{dial.x + dial.width / 2, dial.y + dial.height / 2};
    if (dialTex) o.texture(dial, dialTex);
    o.set_rotation(lerp(stopAngle, topSpeedAngle, speedMov / topSpeed), centre);
    if (needleTex) {
        const float half = std::floor(float(needleTex->height) / 2);
        // 0.06 w long where the dial has its full size: 0.4 of the dial, inside its ring.
        o.texture({centre.x, centre.y - half, 0.4f * dial.width, half}, needleTex);
    }
    o.reset_rotation();
}

}  // namespace td
