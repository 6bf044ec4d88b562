#pragma once
// The drawing module's headless half: it steps the particle emitters on game time, keeps the
// order in which cameras were enabled, counts scene loads (the drawer uploads a new scene's
// assets on its first frame) and picks the camera that draws. It runs in windowless
// runs too, so a scene behaves the same with or without a screen.
#include <cstdint>

#include "platform/core/Runtime.h"

namespace td {

class Camera;

class RenderSystem : public Module {
public:
    void animation_phase(Runtime& rt) override;

    void scene_loaded(Runtime&) override { ++scene_loads_; }

    uint64_t next_enable_order() { return ++enable_order_; }
    // Scenes loaded so far; a change means a new scene's first frame.
    uint64_t scene_loads() const { return scene_loads_; }

    // The enabled camera on a shown object with the highest depth; of equal depths the one
    // enabled last (then the later one in the scene). Null when none.
    static Camera* main_camera(Runtime& rt);

private:
    uint64_t enable_order_ = 0;
    uint64_t scene_loads_ = 0;
};

// Adds the RenderSystem (unless present) and the loaders of the drawing assets (mesh files,
// textures, height fields) to the runtime.
RenderSystem& install_render(Runtime& rt);

}  // namespace td
