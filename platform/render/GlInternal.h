// The OpenGL renderer's own pieces, shared by its Gl*.cpp files and by nothing else: the rest
// of the game goes through Renderer.h and make_gl_renderer.
//
// Where things are:
//   GlRenderer.cpp  set-up, frame targets and the scaled world's, textures, screenshots
//   GlShaders.cpp   shader sources and linking
//   GlMeshes.cpp    vertex packing, terrain chunks and their levels of detail, mesh buffers
//   GlScene.cpp     cameras, culling, lit meshes, water, the blended pass
//   GlSprites.cpp   camera-facing billboards: sprites and particles
//   GlUi.cpp        the 2D pass: quads, fills, lines, text and fonts
//   GlWarmUp.cpp    every program drawn once, ahead of the frames that need them
#pragma once

// The web build compiles these files against WebGL 2 (OpenGL ES 3.0) as they stand: GL calls
// stay within what both offer.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/math/Mathf.h"
#include "platform/render/Font.h"
#include "platform/render/Renderer.h"

namespace td::gl {

// ---- vertices ----

struct Rgba8 {
    uint8_t r, g, b, a;
};

inline uint8_t to_byte(float v) {
    return uint8_t(std::lround(clamp01(v) * 255.0f));
}
inline Rgba8 to_rgba8(Color c) {
    return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
}

struct MeshVertex {
    float pos[3];
    float nrm[3];
    float uv[2];
    Rgba8 col;
};

struct BillboardVertex {
    float pos[3];
    float uv[2];
    Rgba8 col;
};

struct UiVertex {
    float pos[2];
    float uv[2];
    Rgba8 col;
};

// ---- meshes ----

// One index range of a mesh at one level of detail.
struct IndexRange {
    GLsizei first = 0;  // in indices
    GLsizei count = 0;
    GLuint lo = 0, hi = 0;  // vertex range it uses
    // Terrain: how far (model units, up or down) this level strays from the full-detail surface
    // at most; 0 where the ground is flat or planar.
    float error = 0;
};

// A piece of a mesh that is culled on its own; height fields have several, each with coarser
// levels of detail for the distance, everything else has one.
struct Chunk {
    Vec3 centre;
    float radius = 0;
    Vec3 lo, hi;     // bounds in the mesh's own frame
    float size = 0;  // edge length, to pick the level of detail
    // The sea's blocks: the edge of their widest full-detail cell; each level doubles it, and
    // the one drawn keeps cells near kSeaCellPixels on screen.
    float cell = 0;
    std::vector<IndexRange> lods;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<Chunk> chunks;
    bool live = false;
};

struct CpuMesh {
    std::vector<MeshVertex> verts;
    std::vector<uint32_t> indices;
    std::vector<Chunk> chunks;
};

// One chunk holding the whole mesh; triangles with indices past the vertices are dropped.
CpuMesh pack_mesh(const MeshData& data);
// The full-detail field cut into culled chunks, each with its coarser levels.
CpuMesh pack_height_field(const MeshData& full, int cols, int rows, float cell);
// The sea: a unit square of kWaterGrid x kWaterGrid cells around the origin, in culled blocks of
// kWaterBlock x kWaterBlock cells.
constexpr int kWaterGrid = 128, kWaterBlock = 16;
// Terrain chunks are drawn at full detail out to this many chunk widths, one level coarser each
// time the distance doubles after that.
constexpr float kLodReach = 1.5f;
// A terrain chunk takes a coarser level, nearer than the distance alone would allow, where that
// level strays less than this from the full surface on screen: flat ground and planar slopes.
constexpr float kTerrainErrorPixels = 0.5f;
// Sea cells smaller than this on screen show no wave of their own: coarser levels take over.
constexpr float kSeaCellPixels = 12.0f;
CpuMesh pack_water_grid();

// ---- shaders ----

struct MeshProgram {
    GLuint id = 0;
    GLint vp, model, nrm, color, emission, light_dir, light_col, ambient, cam, fog, fog_col, flags,
        wave, time, tex;
};

struct BillboardProgram {
    GLuint id = 0;
    GLint vp, cam, fog, fog_col, tex;
};

// A clip-volume plane, pointing inwards.
struct Plane {
    float a, b, c, d;
};

// ---- the renderer ----

// A run of UI vertices drawn with one texture.
struct UiBatch {
    GLuint texture;
    bool coverage;  // a glyph atlas: one channel of coverage
    GLint first;
    GLsizei count;
};

class GlRenderer final : public Renderer {
public:
    ~GlRenderer() override;
    bool init(const RendererOptions& options, std::string& error) override;
    MeshHandle upload_mesh(const MeshData& mesh) override;
    MeshHandle upload_height_field(const std::vector<float>& heights, int cols, int rows,
                                   float cell_size, const TerrainColours& colours) override;
    void update_mesh(MeshHandle mesh, const MeshData& data) override;
    void release_mesh(MeshHandle mesh) override;
    TextureHandle load_texture(const std::string& path, std::string& error) override;
    TextureHandle create_texture(const Bitmap& image, bool smooth) override;
    void release_texture(TextureHandle texture) override;
    Font* font(const std::string& path, std::string& error) override;
    void begin_frame(int width, int height, double time) override;
    void draw_scene(const SceneFrame& frame) override;
    void draw_ui(const std::vector<UiCommand>& commands) override;
    void end_frame() override;
    Bitmap read_pixels() override;
    void finish() override { glFinish(); }
    void set_world_scale(float scale) override;
    float world_scale() const override { return world_scale_; }
    void warm_up() override;  // GlWarmUp.cpp
    void prepare_ui(const std::vector<UiCommand>& commands) override;
    FrameStats stats() const override { return stats_; }
    std::vector<std::string> take_errors() override { return std::exchange(errors_, {}); }

private:
    // Set-up, one per file that owns the GL objects.
    bool link_programs(std::string& error);  // GlShaders.cpp
    void init_billboards();                  // GlSprites.cpp
    void init_ui();                          // GlUi.cpp
    void init_water_grid();                  // GlMeshes.cpp

    void fill_mesh(GpuMesh& g, const CpuMesh& m);
    MeshHandle store_mesh(const CpuMesh& m);
    GLuint gl_texture(TextureHandle t) const;
    void ensure_target(int w, int h);
    GLuint frame_target() const;
    void use_program(GLuint id);
    void ensure_world_target(int w, int h);
    void bind_world_target();
    GLuint make_coverage_texture(int w, int h, const uint8_t* coverage);
    void resolve_world();
    void draw_mesh_item(const DrawItem& item);
    bool under_sea(const Mat4& model, const Chunk& chunk) const;
    void draw_chunks(const GpuMesh& g, const Mat4& model, const Material& material, float fog_cull);
    void draw_sky(const CameraView& cam);
    void draw_water(const Water& w);
    void set_mesh_material(const Material& m);
    void flush_billboards(GLuint texture, bool additive);
    void push_billboard(Vec3 p, Vec2 size, Rgba8 col);
    void draw_particles(const std::vector<ParticleItem>& particles);
    void ui_quad(const UiQuad& q);
    bool cut_to_visible(const UiQuad& q, Rect& r) const;
    void ui_text(const UiText& t);
    Font* text_font(const UiText& t);
    void ui_line(const UiLine& l);
    void ui_push(GLuint texture, const UiVertex* v, size_t n, float rotation, Vec2 pivot,
                 bool coverage = false);
    GLuint atlas_texture(const GlyphAtlas& a);
    void stream_vertices(const void* data, size_t bytes);
    void report(const std::string& message);

    bool ready_ = false;
    RendererOptions options_;
    MeshProgram mesh_prog_, plain_prog_, water_prog_;  // textured, untextured, the sea
    const MeshProgram* prog_ = &mesh_prog_;            // the one set_mesh_material talks to
    GLuint used_program_ = 0;                          // within draw_scene; 0 when not known
    BillboardProgram bb_prog_;
    GLuint sky_prog_ = 0;
    GLint sky_top_ = -1, sky_bottom_ = -1;
    GLuint ui_prog_ = 0;
    GLint ui_screen_ = -1, ui_tex_ = -1, ui_coverage_ = -1;
    GLuint empty_vao_ = 0;
    GLuint white_ = 0;
    GLuint bb_vao_ = 0, bb_vbo_ = 0;
    GLuint ui_vao_ = 0, ui_vbo_ = 0;
    GLuint ui_sampler_ = 0;  // the images' filter in the UI pass
    // What the UI pass needs of an image of ours: its filter, its size and the part of it that
    // is not wholly transparent (uv), to which its quads are cut.
    struct ImageInfo {
        bool mipmapped = false;
        int width = 0, height = 0;
        Rect visible{0, 0, 1, 1};
    };
    std::unordered_map<GLuint, ImageInfo> images_;
    GLuint fbo_ = 0, fbo_colour_ = 0, fbo_depth_ = 0;
    int fbo_w_ = 0, fbo_h_ = 0;
    // The world below scale 1: drawn here, then filtered up into the frame's target.
    GLuint world_fbo_ = 0, world_colour_ = 0, world_depth_ = 0;
    int world_w_ = 0, world_h_ = 0;
    bool world_pending_ = false;   // drawn this frame, not yet in the frame's target
    bool world_resolved_ = false;  // scaled up this frame: later cameras draw at full size

    std::vector<GpuMesh> meshes_;
    std::vector<GLuint> textures_;  // by handle id - 1; 0 once released
    std::map<std::string, std::unique_ptr<Font>> fonts_;
    std::set<std::string> failed_fonts_;
    std::unordered_map<const GlyphAtlas*, GLuint> atlas_textures_;
    GpuMesh water_grid_;

    int width_ = 0, height_ = 0;
    double time_ = 0;
    FrameStats stats_;
    float world_scale_ = 1.0f;
    std::vector<std::string> errors_;
    std::set<std::string> reported_;

    // Per draw_scene state.
    Mat4 vp_;
    Vec3 cam_pos_, cam_right_, cam_up_;
    Plane planes_[6];
    float fog_cull_ = 0;  // items wholly further than this are not drawn
    // An opaque sea seen from above hides what lies wholly under its troughs, inside its square.
    struct SeaCover {
        bool on = false;
        float below = 0, x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    } sea_cover_;
    float pixels_per_unit_ = 0;  // on screen, of a length one unit away facing the camera
    GLuint bound_tex_ = 0;
    int cull_state_ = -1;
    std::vector<BillboardVertex> bb_verts_;
    std::vector<UiVertex> ui_verts_;
    std::vector<UiBatch> ui_batches_;
};

}  // namespace td::gl
