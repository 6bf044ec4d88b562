/*
 * Pairs eight drawing component types with their text names in the given registry, each name
 * spelled exactly like the class it stands for.
 */
#include "platform/render/register.h"

#include "platform/core/Registry.h"
#include "platform/render/SceneComponents.h"

namespace td {

void register_render(Registry& r) {
    r.add<Camera>("Camera");
    r.add<RenderSettings>("RenderSettings");
    r.add<Light>("Light");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<TerrainRenderer>("TerrainRenderer");
    r.add<WaterRenderer>("WaterRenderer");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<ParticleEmitter>("ParticleEmitter");
}

}  // namespace td
