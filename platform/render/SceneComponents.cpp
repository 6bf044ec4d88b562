/*
 * Registers the drawing components' fields by name, checks their values, and does the small amount
 * of work that belongs to a component itself. Each describe pairs scene field names with members;
 * where it adds a check, that returns an empty string for good values or "field: reason". The
 * drawer reads results through Camera::view, TerrainRenderer::colours and ParticleEmitter::fill.
 * The emitter is the part with running state: enabled arms a burst, simulate moves and expires
 * particles and then emits through Emit and spawn, and fill copies out what is alive, so simulate
 * has to run before fill for new particles to show.
 */
#include "platform/render/SceneComponents.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/HeightField.h"

namespace td {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Tested as v > 0 so that NaN also gives the message. An empty result means no error.
std::string positive(const char* field, float v) {
    return v > 0 ? "" : std::string(field) + ": must be greater than 0";
}

}  // namespace

// ---- Camera -------------------------------------------------------------------------------

CameraView Camera::view() const {
    CameraView v;
    v.position = object().position();
    // Position and rotation are all that is taken from the object: its scale has no effect on the
    // view.
    v.rotation = object().rotation();
    v.fov_y = fieldOfView;
    v.near = nearClipPlane;
    v.far = farClipPlane;
    v.clear = ClearMode::Colour;
    v.clear_colour = clearColor;
    v.sky_gradient = useSkyGradient;
    v.sky_top = skyTop;
    v.sky_bottom = skyBottom;
    return v;
}

Vec3 Camera::world_to_screen_point(Vec3 world, int w, int h) const {
    const Vec3 local = object().rotation().inverse() * (world - object().position());
    const float t = std::tan(fieldOfView * 0.5f * kDegToRad);
    const float aspect = float(std::max(w, 1)) / float(std::max(h, 1));
    // A point in the camera's own plane would divide by zero below, so x and y are 0 for it.
    // Points behind the camera keep a negative z and come out mirrored, so test z before using x
    // and y.
    if (std::fabs(local.z) < 1e-6f) return {0, 0, local.z};
    // t is half the view's height at distance 1. At 60 degrees it is about 0.577, so local (0,
    // 5.77, 10) gives ny = 1, and on an 800 by 600 screen the result is (400, 600, 10), the middle
    // of the top edge.
    const float nx = local.x / (local.z * t * aspect), ny = local.y / (local.z * t);
    return {(nx * 0.5f + 0.5f) * float(w), (ny * 0.5f + 0.5f) * float(h), local.z};
}

void Camera::screen_point_to_ray(Vec2 p, int w, int h, Vec3& origin, Vec3& direction) const {
    const float t = std::tan(fieldOfView * 0.5f * kDegToRad);
    const float aspect = float(std::max(w, 1)) / float(std::max(h, 1));
    // The reverse of world_to_screen_point: pixels to -1..1, then out to the half extents at
    // distance 1. On 800 by 600, (400, 300) gives (0, 0), straight ahead.
    const float nx = p.x / float(std::max(w, 1)) * 2.0f - 1.0f;
    const float ny = p.y / float(std::max(h, 1)) * 2.0f - 1.0f;
    const Vec3 local{nx * t * aspect, ny * t, 1.0f};
    const Quat r = object().rotation();
    direction = (r * local).normalized();
    // local still has z = 1, so multiplying by nearClipPlane lands exactly on the near plane. The
    // normalised direction would fall short of it away from the screen's centre.
    origin = object().position() + r * (local * nearClipPlane);
}

void Camera::enabled() {
    // Without a render module the order keeps its old value, so enabling a camera does not depend
    // on one.
    if (RenderSystem* rs = runtime().module<RenderSystem>())
        enable_order_ = rs->next_enable_order();
}

void Camera::describe(ClassBuilder<Camera>& c) {
    c.field("fieldOfView", &Camera::fieldOfView);
    c.field("nearClipPlane", &Camera::nearClipPlane);
    c.field("farClipPlane", &Camera::farClipPlane);
    c.field("depth", &Camera::depth);
    c.field("clearColor", &Camera::clearColor);
    c.field("useSkyGradient", &Camera::useSkyGradient);
    c.field("skyTop", &Camera::skyTop);
    c.field("skyBottom", &Camera::skyBottom);
    c.check([](const Camera& cam) -> std::string {
        // The negated form also rejects NaN. At 180 degrees the tangent of the half angle used by
        // the projections has no finite value.
        if (!(cam.fieldOfView > 0 && cam.fieldOfView < 180))
            return "fieldOfView: must be between 0 and 180 degrees";
        if (auto e = positive("nearClipPlane", cam.nearClipPlane); !e.empty()) return e;
        // Comes after the near plane is known to be positive, so passing both means 0 < near <
        // far.
        if (!(cam.farClipPlane > cam.nearClipPlane))
            return "farClipPlane: must be greater than nearClipPlane";
        return "";
    });
}

// ---- settings, light ------------------------------------------------------------------------

void RenderSettings::describe(ClassBuilder<RenderSettings>& c) {
    c.field("ambientColor", &RenderSettings::ambientColor);
    c.field("fogEnabled", &RenderSettings::fogEnabled);
    c.field("fogColor", &RenderSettings::fogColor);
    c.field("fogStart", &RenderSettings::fogStart);
    c.field("fogEnd", &RenderSettings::fogEnd);
    c.check([](const RenderSettings& s) -> std::string {
        if (s.fogEnabled && !(s.fogEnd > s.fogStart))
            return "fogEnd: must be greater than fogStart";
        return "";
    });
}

void Light::describe(ClassBuilder<Light>& c) {
    c.field("color", &Light::color);
    c.field("intensity", &Light::intensity);
}

// ---- meshes ---------------------------------------------------------------------------------

bool MeshRenderer::is_primitive(const std::string& name) {
    // Keep in step with the branches of SceneDrawer::primitive and the list in the message below:
    // a name found only here passes the check but gets no mesh. Case counts, so "Box" is not a
    // primitive.
    static const char* const kNames[] = {"box",  "plane",   "sphere", "cylinder",
                                         "cone", "capsule", "wedge"};
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&](const char* n) { return name == n; });
}

void MeshRenderer::describe(ClassBuilder<MeshRenderer>& c) {
    c.field("mesh", &MeshRenderer::mesh);
    c.field("color", &MeshRenderer::color);
    c.field("texture", &MeshRenderer::texture);
    c.field("emission", &MeshRenderer::emission);
    c.field("unlit", &MeshRenderer::unlit);
    c.field("transparent", &MeshRenderer::transparent);
    c.check([](const MeshRenderer& m) -> std::string {
        if (is_primitive(m.mesh)) return "";
        // ".json" is itself five characters, so a name must come before it. Only the name is
        // tested here; a file that does not load is reported when the drawer first asks for it.
        if (m.mesh.size() > 5 && m.mesh.ends_with(".json")) return "";
        return "mesh: '" + m.mesh +
               "' is neither a primitive (box, plane, sphere, cylinder, cone, capsule, wedge) "
               "nor a mesh file (.json)";
    });
}

TerrainColours TerrainRenderer::colours() const {
    TerrainColours tc;
    // Each height is the top of its own band and so the start of the next: with the defaults, sand
    // lies below 2, grass from 2 to 25, rock from 25 to 60 and snow above.
    tc.sand_below = sandHeight;
    tc.rock_above = grassHeight;
    tc.snow_above = rockHeight;
    return tc;
}

void TerrainRenderer::describe(ClassBuilder<TerrainRenderer>& c) {
    c.field("heightField", &TerrainRenderer::heightField);
    c.field("heightScale", &TerrainRenderer::heightScale);
    c.field("cellSize", &TerrainRenderer::cellSize);
    c.field("sandHeight", &TerrainRenderer::sandHeight);
    c.field("grassHeight", &TerrainRenderer::grassHeight);
    c.field("rockHeight", &TerrainRenderer::rockHeight);
    c.field("snowHeight", &TerrainRenderer::snowHeight);
    c.check([](const TerrainRenderer& t) -> std::string {
        if (!t.heightField) {
            // The same fallback as SceneDrawer::terrain. cellSize is not used in that case, so it
            // is not checked.
            if (t.object().get_component<HeightFieldSource>()) return "";
            return "heightField: no height field file is set (nor a HeightFieldCollider on the "
                   "object to draw)";
        }
        if (t.cellSize < 0) return "cellSize: must not be negative";
        if (auto e = t.heightField->validate(); !e.empty()) return "heightField: " + e;
        return "";
    });
}

void WaterRenderer::describe(ClassBuilder<WaterRenderer>& c) {
    c.field("size", &WaterRenderer::size);
    c.field("color", &WaterRenderer::color);
    c.field("waveHeight", &WaterRenderer::waveHeight);
}

void SpriteRenderer::describe(ClassBuilder<SpriteRenderer>& c) {
    c.field("texture", &SpriteRenderer::texture);
    c.field("color", &SpriteRenderer::color);
    c.field("size", &SpriteRenderer::size);
}

// ---- particles ------------------------------------------------------------------------------

void ParticleEmitter::enabled() {
    // Only armed here; the particles appear in the next simulate.
    burst_pending_ = burst > 0;
    carry_ = 0;
}

void ParticleEmitter::Emit(int count) {
    // At the cap the rest of count is dropped, not queued. A count of zero or less does nothing.
    for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i)
        spawn();
}

void ParticleEmitter::spawn() {
    if (!seeded_) {
        // One draw from the runtime's numbers, so that an emitter does not shift the game's own.
        random_.seed(uint64_t(runtime().random().range(0, 0x7fffffff)));
        seeded_ = true;
    }
    // A direction uniform over the cone of `spread` degrees about forward.
    const float half = clamp(spread, 0.0f, 180.0f) * kDegToRad;
    // Evenly spaced cosines, not angles, give equal density over the cap; even angles would crowd
    // the axis. With a spread of 90 a draw of 0.5 gives cos_t 0.5, which is 60 degrees off the
    // axis, not 45.
    const float cos_t = lerp(1.0f, std::cos(half), random_.value());
    // Rounding can push the difference just below zero, where sqrt would give NaN.
    const float sin_t = std::sqrt(std::max(0.0f, 1.0f - cos_t * cos_t));
    const float phi = random_.range(0.0f, 2.0f * 3.14159265f);
    const Vec3 local_dir{sin_t * std::cos(phi), sin_t * std::sin(phi), cos_t};
    Particle p;
    // fill divides by life, so it must not be zero.
    p.life = std::max(lifetime, 1e-3f);
    if (worldSpace) {
        // The pose is baked in at birth: later moves of the object leave this particle alone. In
        // the other branch fill applies the current pose instead.
        p.position = object().position();
        p.velocity = object().rotation() * local_dir * speed;
    } else {
        p.velocity = local_dir * speed;
    }
    particles_.push_back(p);
}

void ParticleEmitter::simulate(float dt) {
    if (dt < 0) dt = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before anything is emitted, which frees room under the cap and lets new
    // ones start at age 0, unmoved by this step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    // The burst does not look at emitting, so a stopped emitter still gives it once.
    if (burst_pending_) {
        burst_pending_ = false;
        Emit(burst);
    }
    if (emitting && rate > 0) {
        // The fraction is carried over, or low rates would never emit. At rate 20 and dt 0.02 each
        // step owes 0.4: the third reaches 1.2, emits one and keeps 0.2.
        carry_ += rate * dt;
        const int n = int(carry_);
        carry_ -= float(n);
        Emit(n);
    }
}

void ParticleEmitter::fill(ParticleItem& out) const {
    out.positions.clear();
    out.sizes.clear();
    out.colours.clear();
    // Scale is left at 1 because local particles live in the object's unscaled frame.
    const Mat4 to_world = Mat4::trs(object().position(), object().rotation(), {1, 1, 1});
    for (const Particle& p : particles_) {
        // Age as a share of life drives size and colour alike: halfway through, sizes 0.5 and 1.5
        // give 1.0. The three lists stay parallel, one entry per particle.
        const float t = clamp01(p.age / p.life);
        out.positions.push_back(worldSpace ? p.position : to_world.transform_point(p.position));
        out.sizes.push_back(lerp(sizeStart, sizeEnd, t));
        out.colours.push_back(lerp(colorStart, colorEnd, t));
    }
}

void ParticleEmitter::describe(ClassBuilder<ParticleEmitter>& c) {
    c.field("emitting", &ParticleEmitter::emitting);
    c.field("rate", &ParticleEmitter::rate);
    c.field("lifetime", &ParticleEmitter::lifetime);
    c.field("speed", &ParticleEmitter::speed);
    c.field("spread", &ParticleEmitter::spread);
    c.field("gravity", &ParticleEmitter::gravity);
    c.field("sizeStart", &ParticleEmitter::sizeStart);
    c.field("sizeEnd", &ParticleEmitter::sizeEnd);
    c.field("colorStart", &ParticleEmitter::colorStart);
    c.field("colorEnd", &ParticleEmitter::colorEnd);
    c.field("texture", &ParticleEmitter::texture);
    c.field("worldSpace", &ParticleEmitter::worldSpace);
    c.field("burst", &ParticleEmitter::burst);
    c.op("Play", &ParticleEmitter::Play);
    c.op("Stop", &ParticleEmitter::Stop);
    c.op("Clear", &ParticleEmitter::Clear);
    c.op("Emit", &ParticleEmitter::Emit);
    c.check([](const ParticleEmitter& e) -> std::string {
        // Zero is valid for rate and burst and turns that source off; lifetime must be above zero.
        if (e.rate < 0) return "rate: must not be negative";
        if (e.burst < 0) return "burst: must not be negative";
        return positive("lifetime", e.lifetime);
    });
}

}  // namespace td
