#pragma once
// An overlay speed dial: reads the speed of its own object's physics body each frame, writes
// it to its label and turns a needle over a dial image at the bottom of the screen. The needle
// image is drawn as a long thin rectangle whose lower-left corner is the dial's centre, turned
// about it: the needle lies along the image's bottom edge from its left end. The flight model moves
// the airplane by its transform, not by its body, so the body's speed (and the dial) is 0 in
// ordinary flight and shows only what physics moves: a fall or a crash push.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Rect.h"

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

    // Where the dial stands on a w x h screen (top-left origin): at 0.45 w across and 0.75 h
    // down, 0.15 w square, raised (and on very wide screens shrunk) where that would leave the
    // screen, so the whole dial shows at every shape.
    static Rect dial_rect(float w, float h);

    static void describe(ClassBuilder<speedometer>& c);
    void started() override;
    void frame() override;
    void overlay(Overlay& o) override;

private:
    Ref<Rigidbody> body;
};

}  // namespace td
