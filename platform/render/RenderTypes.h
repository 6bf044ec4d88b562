// Plain data the renderer draws: meshes, materials, cameras, lights and the 2D commands of the
// UI. Scene components translate the scene into these each frame; nothing here knows about
// scene objects or about OpenGL.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"
#include "platform/ui/Bitmap.h"

namespace td {

// Handles the renderer gives out; id 0 means "none".
struct MeshHandle {
    uint32_t id = 0;
    constexpr bool valid() const { return id != 0; }
    constexpr bool operator==(const MeshHandle&) const = default;
};
struct TextureHandle {
    uint32_t id = 0;
    constexpr bool valid() const { return id != 0; }
    constexpr bool operator==(const TextureHandle&) const = default;
};

// Triangle mesh. Front faces wind so that cross(b - a, c - a) points out of the surface
// (clockwise as seen from the camera in our left-handed frame). normals, uvs and colours are
// either empty or one per position; empty colours mean white, empty uvs mean (0, 0).
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colours;
    std::vector<uint32_t> indices;
};

// Primitives, centred on the origin unless said otherwise; y is up.
MeshData make_box(Vec3 size = {1, 1, 1});
// Flat on y = 0, facing up, split into divisions x divisions cells (more vertices make the
// per-vertex fog and light of a large plane smoother).
MeshData make_plane(float width, float depth, int divisions = 1);
MeshData make_sphere(float radius, int segments = 16);
// Axis along y, from -height/2 to +height/2.
MeshData make_cylinder(float radius, float height, int segments = 16);
// Base at y = -height/2, tip at +height/2.
MeshData make_cone(float radius, float height, int segments = 16);
// Total height includes both caps; axis along y.
MeshData make_capsule(float radius, float height, int segments = 16);
// A ramp: full height at the back (-z), falling to nothing at the front (+z); a right
// triangular prism of the given bounding size. Scaled flat it makes a wing or fin.
MeshData make_wedge(Vec3 size = {1, 1, 1});

// Colours of a height field by height: sand below sand_below, grass up to rock_above, rock up
// to snow_above, snow above. Bands blend over blend units.
struct TerrainColours {
    float sand_below = 2.0f;
    float rock_above = 30.0f;
    float snow_above = 55.0f;
    float blend = 1.5f;
    Color sand{0.86f, 0.80f, 0.58f, 1};
    Color grass{0.35f, 0.58f, 0.24f, 1};
    Color rock{0.48f, 0.45f, 0.42f, 1};
    Color snow{0.95f, 0.96f, 0.98f, 1};
};
// heights[row * cols + col]; col runs along +x, row along +z, from the origin corner, so the
// field covers (0..(cols-1)*cell_size, 0..(rows-1)*cell_size). Normals are smooth. A heights
// vector of the wrong size, or fewer than 2 columns or rows, gives an empty mesh.
MeshData make_height_field(const std::vector<float>& heights, int cols, int rows, float cell_size,
                           const TerrainColours& colours = {});

struct Material {
    Color colour = Color::white();
    TextureHandle texture;            // multiplied with colour; none means plain colour
    Color emission = Color::black();  // added after lighting
    bool unlit = false;
    bool transparent = false;  // alpha blended, drawn after opaque things, back to front
    bool double_sided = false;
};

struct DrawItem {
    MeshHandle mesh;
    Mat4 model;
    Material material;
};

// What the camera does to its viewport before drawing.
enum class ClearMode { Colour, DepthOnly, Nothing };

struct CameraView {
    Vec3 position;
    Quat rotation;        // looks along rotation * (0, 0, 1)
    float fov_y = 60.0f;  // full vertical angle in degrees
    float near = 0.3f;
    float far = 3000.0f;
    ClearMode clear = ClearMode::Colour;
    Color clear_colour{0.45f, 0.65f, 0.90f, 1};
    // A vertical gradient behind everything instead of the flat clear colour.
    bool sky_gradient = false;
    Color sky_top{0.25f, 0.45f, 0.85f, 1};
    Color sky_bottom{0.75f, 0.85f, 0.95f, 1};
    // Part of the target, 0..1 from the lower left.
    Rect viewport{0, 0, 1, 1};
};

struct DirectionalLight {
    Vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels
    Color colour = Color::white();
    float intensity = 1.0f;
};

// Linear by distance from the camera: none before start, all fog colour from end on.
struct Fog {
    bool enabled = false;
    Color colour{0.75f, 0.85f, 0.95f, 1};
    float start = 200.0f;
    float end = 1200.0f;
};

// A square sea around centre (usually the camera's xz), with gentle waves. Alpha below 1
// blends it over what lies beneath.
struct Water {
    float height = 0.0f;
    Vec2 centre;  // x, z
    float size = 4000.0f;
    Color colour{0.10f, 0.35f, 0.55f, 1};
    float wave_height = 0.25f;
    float wave_length = 60.0f;
    float wave_speed = 1.0f;
};

// Camera-facing quad at a world position.
struct SpriteItem {
    Vec3 position;
    Vec2 size{1, 1};
    Color colour = Color::white();
    TextureHandle texture;
};

// Many small camera-facing quads sharing a texture; sizes and colours are one per position
// (missing entries take the last one given, or 1 and white).
struct ParticleItem {
    std::vector<Vec3> positions;
    std::vector<float> sizes;
    std::vector<Color> colours;
    TextureHandle texture;
    bool additive = false;
};

struct SceneFrame {
    CameraView camera;
    DirectionalLight light;
    Color ambient{0.35f, 0.38f, 0.42f, 1};
    Fog fog;
    std::vector<Water> water;
    std::vector<DrawItem> items;
    std::vector<SpriteItem> sprites;
    std::vector<ParticleItem> particles;
};

// ---- 2D, in pixels from the lower-left corner of the target ----

enum class FillMethod { None, Horizontal, Vertical, Radial };
// Where a fill starts. Default is Left for horizontal, Bottom for vertical and radial.
enum class FillOrigin { Default, Left, Right, Bottom, Top };

struct UiQuad {
    Rect rect;
    Color colour = Color::white();
    TextureHandle texture;
    Rect uv{0, 0, 1, 1};  // part of the texture, 0..1 from its lower left
    FillMethod fill = FillMethod::None;
    float fill_amount = 1.0f;  // 0..1
    FillOrigin fill_origin = FillOrigin::Default;
    bool clockwise = true;  // radial only
    float rotation = 0.0f;  // degrees, counter-clockwise, about pivot
    Vec2 pivot;             // pixels
};

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

struct UiText {
    std::string text;    // UTF-8; '\n' breaks lines
    std::string font;    // path of a TrueType file; empty takes the renderer's default
    float size = 16.0f;  // pixels per em
    Color colour = Color::white();
    Rect rect;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = false;      // break lines at spaces to fit rect.width
    float rotation = 0.0f;  // degrees, counter-clockwise, about pivot
    Vec2 pivot;
};

struct UiLine {
    Vec2 from;
    Vec2 to;
    float width = 1.0f;
    Color colour = Color::white();
};

using UiCommand = std::variant<UiQuad, UiText, UiLine>;

// The immediate-mode overlay measures from the top-left corner; these turn its rectangles
// and points into the lower-left pixels the renderer takes.
constexpr Rect top_left_to_screen(Rect r, float screen_height) {
    return {r.x, screen_height - r.y - r.height, r.width, r.height};
}
constexpr Vec2 top_left_to_screen(Vec2 p, float screen_height) {
    return {p.x, screen_height - p.y};
}

}  // namespace td
