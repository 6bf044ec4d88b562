// The scene and prefab loader: the bytes as a scene file and as a prefab file beside the
// shipped prefabs, built as a load and as `--check` builds them.
#include "fuzz/FuzzSupport.h"
#include "game/register.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/AudioClip.h"
#include "platform/clock/Clock.h"
#include "platform/core/Registry.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshAsset.h"
#include "platform/scene/HeightField.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/Texture.h"

namespace td::fuzz {
namespace {

struct World {
    Scratch dir;
    Registry registry;
    Log log;
    std::unique_ptr<Prefs> prefs = Prefs::in_memory();
    Clock clock;
    Random random;
    // Textures, sounds, meshes, terrain and clips load once for the whole run.
    Assets shipped{TD_ASSETS_DIR};

    World() {
        log.set_echo(false);
        dir.link_assets({"scenes", "prefabs"});
        register_shipped(registry);
        add_texture_loader(shipped);
        add_audio_loader(shipped);
        add_physics_loaders(shipped);
        add_mesh_loader(shipped);
        add_clip_loader(shipped);
    }

    template <class T>
    void share(Assets& a) {
        a.set_loader<T>([this](Assets&, const std::string& rel, std::string* error) {
            return shipped.get<T>(rel, error);
        });
    }
};

}  // namespace
}  // namespace td::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    static fuzz::World world;
    const std::string text = fuzz::bytes(data, size);
    world.dir.write("scenes/Fuzz.json", text);
    world.dir.write("prefabs/Fuzz.json", text);

    // Prefabs are read afresh for every input (the fuzzed one among them); the rest is shared.
    Assets assets(world.dir.path());
    Runtime rt(world.registry, world.log, *world.prefs, world.clock, assets, world.random);
    install_scenes(rt, std::make_shared<SceneList>());
    world.share<Texture>(assets);
    world.share<AudioClip>(assets);
    world.share<HeightField>(assets);
    world.share<CollisionMesh>(assets);
    world.share<MeshAsset>(assets);
    world.share<AnimationClip>(assets);

    build_scene_file(rt, "scenes/Fuzz.json");
    std::string error;
    if (auto prefab = assets.get<Prefab>("prefabs/Fuzz.json", &error)) {
        BuildOptions alone;
        alone.check_absolute_references = false;
        build_prefab(rt, *prefab, alone);
    }
    return 0;
}
