/*
 * Steps the shown, enabled particle emitters by the frame's delta, picks the drawing camera by
 * depth and then enable order, and registers the asset loaders that drawing relies on.
 */
#include "platform/render/RenderSystem.h"

#include "platform/render/MeshAsset.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/HeightField.h"
#include "platform/ui/Texture.h"

namespace td {

void RenderSystem::animation_phase(Runtime& rt) {
    const float dt = rt.time().delta;
    rt.visit_shown<ParticleEmitter>([&](ParticleEmitter& e) {
        if (e.is_enabled()) rt.guarded(e, "particles", [&] { e.simulate(dt); });
    });
}

Camera* RenderSystem::main_camera(Runtime& rt) {
    Camera* best = nullptr;
    for (Camera* c : rt.shown_components_of<Camera>()) {
        if (!c->is_enabled()) continue;
        // A full tie goes to the camera met later: depths 0 and 0 with orders 3 and 3 pick the
        // second.
        if (!best || c->depth > best->depth ||
            (c->depth == best->depth && c->enable_order() >= best->enable_order()))
            best = c;
    }
    return best;
}

RenderSystem& install_render(Runtime& rt) {
    add_mesh_loader(rt.assets());
    add_texture_loader(rt.assets());
    add_height_field_loader(rt.assets());
    // A repeated call keeps the module already there, and with it the counters.
    if (RenderSystem* rs = rt.module<RenderSystem>()) return *rs;
    return rt.add_module(std::make_unique<RenderSystem>());
}

}  // namespace td
