#pragma once
// Keeps its object level with a target on the horizontal plane (x and z smoothed, y left as
// it is), and once a second shows its mesh only while the target is farther than
// `waterActiveVal` from the centre object.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec.h"

namespace td {

class MeshRenderer;

class SmoothFollow2D : public Behaviour {
public:
    // Scene references.
    Ref<Object> target;        // what is followed
    Ref<Object> centerObject;  // the centre that decides visibility
    // Scene values.
    float smoothTime = 0.3f;     // seconds
    float waterActiveVal = 800;  // distance from the centre beyond which the mesh shows

    // Run-time state.
    Vec3 velocity;  // smoothing state; x and z only

    static void describe(ClassBuilder<SmoothFollow2D>& c);
    void started() override;
    void frame() override;

    // The once-a-second visibility step.
    void calculateDistance();

protected:
    // The per-frame move; subclasses may follow differently.
    virtual void transforming();

private:
    Ref<MeshRenderer> meshObj;  // the renderer on the same object
};

}  // namespace td
