#pragma once
// An overlay speed dial: reads the speed of its own object's physics body each frame, writes
// it to its label and turns a needle over a dial image at the bottom of the screen. The flight
// model moves the airplane by its transform, not by its body, so the body's speed (and the
// dial) is 0 in ordinary flight and shows only what physics moves: a fall or a crash push.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Rigidbody;
class Text;
struct Texture;

class speedometer : public Behaviour {
public:
    // Scene references.
    Ref<Object> speedText;  // carries the label spText
    std::shared_ptr<Texture> dialTex;
    std::shared_ptr<Texture> needleTex;
    // Scene values: speedMov 0 shows stopAngle, topSpeed shows topSpeedAngle.
    float topSpeed = 100;
    float stopAngle = -90;
    float topSpeedAngle = 180;
    // Run-time state.
    double mph = 0;  // body speed x 2.237 x frame time
    double kph = 0;  // body speed x 3.6 x frame time
    float displayV = 0;
    float speedMov = 0;
    Ref<Text> spText;

    static void describe(ClassBuilder<speedometer>& c);
    void started() override;
    void frame() override;
    void overlay(Overlay& o) override;

private:
    Ref<Rigidbody> body;
};

}  // namespace td
