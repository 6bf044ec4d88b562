#pragma once
// The scene's drawing components: camera, render settings, light, mesh, terrain, water, sprite
// and particle emitter. They hold what a scene file sets; SceneDrawer turns them into the
// renderer's plain data each frame. Sizes come from the object's scale, orientation from its
// rotation. Nothing here needs a window, so headless runs load and step the same scenes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"
#include "platform/math/Random.h"
#include "platform/math/Vec.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/HeightField.h"

namespace td {

// A camera. Its enabled flag is the camera's: of the enabled cameras on shown objects the one
// with the highest depth draws, and of equal depths the one enabled last.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 3000.0f;
    float depth = 0.0f;
    Color clearColor{0.5f, 0.7f, 0.9f, 1};
    bool useSkyGradient = true;
    Color skyTop{0.25f, 0.5f, 0.85f, 1};
    Color skyBottom{0.75f, 0.85f, 0.95f, 1};

    // The view from the object's world pose.
    CameraView view() const;
    // A world point in pixels from the lower-left corner of a screen of that size; z is the
    // distance in front of the camera (negative behind it).
    Vec3 world_to_screen_point(Vec3 world, int screen_width, int screen_height) const;
    // A ray from the camera through a screen point: origin on the near plane, unit direction.
    void screen_point_to_ray(Vec2 screen, int screen_width, int screen_height, Vec3& origin,
                             Vec3& direction) const;

    // Grows each time a camera becomes enabled and shown (ties go to the larger).
    uint64_t enable_order() const { return enable_order_; }
    void enabled() override;

    static void describe(ClassBuilder<Camera>& c);

private:
    uint64_t enable_order_ = 0;
};

// Ambient light and fog of the scene (one per scene; the first shown one counts).
class RenderSettings : public Component {
public:
    Color ambientColor{0.45f, 0.45f, 0.5f, 1};
    bool fogEnabled = true;
    Color fogColor{0.75f, 0.85f, 0.95f, 1};
    float fogStart = 300.0f;
    float fogEnd = 1500.0f;

    static void describe(ClassBuilder<RenderSettings>& c);
};

// The sun: a directional light shining along the object's forward axis (the first shown one).
class Light : public Component {
public:
    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 1.0f;

    static void describe(ClassBuilder<Light>& c);
};

// A primitive ("box", "plane", "sphere", "cylinder", "cone", "capsule", "wedge", all of unit
// size) or a mesh file under assets/ ({"positions", "indices", "colors"?}).
class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Color color = Color::white();
    std::string texture;  // asset path; "" for none
    Color emission = Color::black();
    bool unlit = false;
    bool transparent = false;

    static bool is_primitive(const std::string& name);
    static void describe(ClassBuilder<MeshRenderer>& c);
};

// Terrain drawn from the same height-field file as the HeightFieldCollider, placed with its
// origin corner at the object's position. Without a heightField it draws the object's own
// HeightFieldCollider as the physics sees it (the collider's heightScale and cellSize). Colour
// bands by world height: sand up to sandHeight, grass up to grassHeight, rock up to rockHeight,
// snow above (snowHeight is the top of the snow line and only matters for a field that reaches it).
class TerrainRenderer : public Component {
public:
    std::shared_ptr<HeightField> heightField;
    float heightScale = 1.0f;  // world height of a raw value 1
    float cellSize = 1.0f;     // world size of one cell; 0 keeps the file's cell
    float sandHeight = 2.0f;
    float grassHeight = 25.0f;
    float rockHeight = 60.0f;
    float snowHeight = 90.0f;

    TerrainColours colours() const;
    static void describe(ClassBuilder<TerrainRenderer>& c);
};

// The sea: a square centred on the object at its height (the larger of the two extents).
class WaterRenderer : public Component {
public:
    Vec2 size{4000, 4000};
    Color color{0.1f, 0.35f, 0.55f, 0.9f};
    float waveHeight = 0.15f;

    static void describe(ClassBuilder<WaterRenderer>& c);
};

// A camera-facing billboard at the object's position; size times the object's x/y scale.
class SpriteRenderer : public Component {
public:
    std::string texture;
    Color color = Color::white();
    Vec2 size{1, 1};

    static void describe(ClassBuilder<SpriteRenderer>& c);
};

// Simple particles: emitted along the object's forward axis within `spread` degrees, at `rate`
// per second of game time while emitting, plus `burst` at once each time the object is shown.
// Each emitter draws its own seed from the runtime's random numbers once, so seeded runs repeat.
class ParticleEmitter : public Component {
public:
    static constexpr size_t kMaxParticles = 2000;  // per emitter; emission waits beyond this

    bool emitting = true;
    float rate = 20.0f;
    float lifetime = 1.0f;
    float speed = 2.0f;
    float spread = 15.0f;  // degrees from the forward axis
    float gravity = 0.0f;  // downward acceleration
    float sizeStart = 0.5f;
    float sizeEnd = 1.5f;
    Color colorStart{1, 1, 1, 0.8f};
    Color colorEnd{1, 1, 1, 0};
    std::string texture = "textures/particle.png";
    bool worldSpace = true;  // false: particles move with the object
    int burst = 0;

    struct Particle {
        Vec3 position;  // world, or the object's frame (unscaled) when not worldSpace
        Vec3 velocity;
        float age = 0;
        float life = 1;
    };

    // Operations for scenes and animation events.
    void Play() { emitting = true; }
    void Stop() { emitting = false; }
    void Clear() { particles_.clear(); }
    void Emit(int count);

    // Ages, moves and emits over dt seconds of game time (the render module calls it).
    void simulate(float dt);
    const std::vector<Particle>& particles() const { return particles_; }
    // World positions, sizes and colours of the live particles.
    void fill(ParticleItem& out) const;

    void enabled() override;
    void disabled() override { particles_.clear(); }
    static void describe(ClassBuilder<ParticleEmitter>& c);

private:
    void spawn();
    Random random_;
    bool seeded_ = false;
    bool burst_pending_ = false;
    float carry_ = 0;  // fractional particles owed by the rate
    std::vector<Particle> particles_;
};

}  // namespace td
