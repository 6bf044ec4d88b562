// OpenGL 3.3 core renderer. Shaders stay small because the game must hold its frame rate on
// Mesa's software rasteriser: lighting and fog are worked out per vertex.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/math/Mathf.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"

namespace td {
namespace {

// ---- shaders ----

// Compiled twice: plain, and with WATER defined for the sea's waves.
const char* kMeshVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_col;
uniform mat4 u_vp;
uniform mat4 u_model;
uniform mat3 u_nrm;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_light_dir;
uniform vec3 u_light_col;
uniform vec3 u_ambient;
uniform vec3 u_cam;
uniform vec3 u_fog;      // start, 1 / (end - start), on
uniform vec2 u_flags;    // unlit, two-sided
#ifdef WATER
uniform vec4 u_wave;     // unused, height, 2 pi / length, speed
uniform float u_time;
#endif
out vec4 v_col;
out vec2 v_uv;
out float v_fog;
void main() {
    vec4 wp = u_model * vec4(a_pos, 1.0);
    vec3 n = normalize(u_nrm * a_nrm);
#ifdef WATER
    float k = u_wave.z, t = u_time * u_wave.w, h = u_wave.y * 0.5;
    float p1 = k * wp.x + t, p2 = k * 0.8 * wp.z - 1.3 * t;
    wp.y += h * (sin(p1) + sin(p2));
    n = normalize(vec3(-h * k * cos(p1), 1.0, -h * k * 0.8 * cos(p2)));
#endif
    gl_Position = u_vp * wp;
    vec3 to_cam = u_cam - wp.xyz;
    if (u_flags.y > 0.0 && dot(n, to_cam) < 0.0) n = -n;
    vec3 light = u_flags.x > 0.0 ? vec3(1.0)
                                 : u_ambient + u_light_col * max(dot(n, -u_light_dir), 0.0);
    vec4 base = u_color * a_col;
    v_col = vec4(base.rgb * light + u_emission, base.a);
    v_uv = a_uv;
    v_fog = u_fog.z * clamp((length(to_cam) - u_fog.x) * u_fog.y, 0.0, 1.0);
}
)";

const char* kMeshFs = R"(#version 330 core
in vec4 v_col;
in vec2 v_uv;
in float v_fog;
uniform sampler2D u_tex;
uniform vec3 u_fog_col;
out vec4 o_col;
void main() {
    vec4 c = v_col * texture(u_tex, v_uv);
    o_col = vec4(mix(c.rgb, u_fog_col, v_fog), c.a);
}
)";

// Billboards: already placed in the world on the CPU.
const char* kBillboardVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
uniform mat4 u_vp;
uniform vec3 u_cam;
uniform vec3 u_fog;
out vec4 v_col;
out vec2 v_uv;
out float v_fog;
void main() {
    gl_Position = u_vp * vec4(a_pos, 1.0);
    v_col = a_col;
    v_uv = a_uv;
    v_fog = u_fog.z * clamp((length(u_cam - a_pos) - u_fog.x) * u_fog.y, 0.0, 1.0);
}
)";

// The same fragment shader as meshes: kMeshFs.

const char* kSkyVs = R"(#version 330 core
out float v_t;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    v_t = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
uniform vec4 u_top;
uniform vec4 u_bottom;
in float v_t;
out vec4 o_col;
void main() { o_col = mix(u_bottom, u_top, clamp(v_t, 0.0, 1.0)); }
)";

const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
uniform vec2 u_screen;
out vec4 v_col;
out vec2 v_uv;
void main() {
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
    v_col = a_col;
    v_uv = a_uv;
}
)";

const char* kUiFs = R"(#version 330 core
in vec4 v_col;
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_col;
void main() { o_col = v_col * texture(u_tex, v_uv); }
)";

// ---- small helpers ----

struct Rgba8 {
    uint8_t r, g, b, a;
};

uint8_t to_byte(float v) {
    return uint8_t(std::lround(clamp01(v) * 255.0f));
}
Rgba8 to_rgba8(Color c) {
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

GLuint compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs_src, const char* fs_src, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vs_src, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fs_src, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Cofactors of the upper 3x3: the inverse transpose up to a positive factor (the shader
// normalises), so normals survive non-uniform scale.
void normal_matrix(const Mat4& m, float out[9]) {
    auto a = [&](int r, int c) { return m.at(r, c); };
    float cof[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    }
    const float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    const float sign = det < 0 ? -1.0f : 1.0f;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = cof[r][c] * sign;
    }
}

struct Plane {
    float a, b, c, d;
};

// The six planes of the clip volume, pointing inwards.
void frustum_planes(const Mat4& vp, Plane out[6]) {
    auto row = [&](int r) { return Plane{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
    const Plane w = row(3);
    for (int i = 0; i < 3; ++i) {
        const Plane p = row(i);
        out[i * 2] = {w.a + p.a, w.b + p.b, w.c + p.c, w.d + p.d};
        out[i * 2 + 1] = {w.a - p.a, w.b - p.b, w.c - p.c, w.d - p.d};
    }
    for (int i = 0; i < 6; ++i) {
        Plane& p = out[i];
        const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
    }
}

bool sphere_outside(const Plane planes[6], Vec3 c, float r) {
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) return true;
    }
    return false;
}

// ---- the renderer ----

// One index range of a mesh at one level of detail.
struct IndexRange {
    GLsizei first = 0;  // in indices
    GLsizei count = 0;
    GLuint lo = 0, hi = 0;  // vertex range it uses
};

// A piece of a mesh that is culled on its own; height fields have several, each with coarser
// levels of detail for the distance, everything else has one.
struct Chunk {
    Vec3 centre;
    float radius = 0;
    float size = 0;  // edge length, to pick the level of detail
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

Chunk bounding_chunk(const std::vector<MeshVertex>& v, GLuint lo, GLuint hi) {
    Chunk c;
    if (lo > hi || hi >= v.size()) return c;
    Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
    for (GLuint i = lo; i <= hi; ++i) {
        const float* p = v[i].pos;
        mn = {std::min(mn.x, p[0]), std::min(mn.y, p[1]), std::min(mn.z, p[2])};
        mx = {std::max(mx.x, p[0]), std::max(mx.y, p[1]), std::max(mx.z, p[2])};
    }
    c.centre = (mn + mx) * 0.5f;
    c.radius = (mx - mn).length() * 0.5f;
    c.size = std::max(mx.x - mn.x, mx.z - mn.z);
    return c;
}

MeshVertex to_vertex(const MeshData& d, size_t i) {
    const Vec3 p = d.positions[i];
    const Vec3 n = i < d.normals.size() ? d.normals[i] : Vec3{0, 1, 0};
    const Vec2 uv = i < d.uvs.size() ? d.uvs[i] : Vec2{};
    const Color c = i < d.colours.size() ? d.colours[i] : Color::white();
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, to_rgba8(c)};
}

CpuMesh pack_mesh(const MeshData& data) {
    CpuMesh m;
    const size_t n = data.positions.size();
    m.verts.reserve(n);
    for (size_t i = 0; i < n; ++i)
        m.verts.push_back(to_vertex(data, i));
    // Indices that point past the vertices would read garbage on the GPU: drop such triangles.
    m.indices.reserve(data.indices.size());
    for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        if (data.indices[i] < n && data.indices[i + 1] < n && data.indices[i + 2] < n) {
            m.indices.insert(m.indices.end(), data.indices.begin() + long(i),
                             data.indices.begin() + long(i) + 3);
        }
    }
    Chunk c = bounding_chunk(m.verts, 0, GLuint(n ? n - 1 : 0));
    c.lods.push_back({0, GLsizei(m.indices.size()), 0, GLuint(n ? n - 1 : 0)});
    m.chunks.push_back(c);
    return m;
}

// Square chunks of kTerrainChunk cells, each at steps 1, 2, 4, ... cells. Where a coarse chunk
// meets a finer one the edges do not quite agree; short skirts hanging from the inner edges
// hide the gaps.
constexpr int kTerrainChunk = 32;

CpuMesh pack_height_field(const MeshData& full, int cols, int rows, float cell) {
    CpuMesh m;
    for (int r0 = 0; r0 < rows - 1; r0 += kTerrainChunk) {
        for (int c0 = 0; c0 < cols - 1; c0 += kTerrainChunk) {
            const int r1 = std::min(r0 + kTerrainChunk, rows - 1);
            const int c1 = std::min(c0 + kTerrainChunk, cols - 1);
            Chunk chunk;
            for (int step = 1; step <= kTerrainChunk; step *= 2) {
                // The grid lines of this level; the far edge is always included.
                auto lines = [step](int from, int to) {
                    std::vector<int> v;
                    for (int i = from; i < to; i += step)
                        v.push_back(i);
                    v.push_back(to);
                    return v;
                };
                const std::vector<int> rs = lines(r0, r1), cs = lines(c0, c1);
                if (step > 1 && rs.size() < 2 && cs.size() < 2) break;
                const GLuint base = GLuint(m.verts.size());
                const GLuint w = GLuint(cs.size());
                for (int r : rs) {
                    for (int c : cs)
                        m.verts.push_back(to_vertex(full, size_t(r) * cols + c));
                }
                IndexRange range;
                range.first = GLsizei(m.indices.size());
                for (GLuint i = 0; i + 1 < rs.size(); ++i) {
                    for (GLuint j = 0; j + 1 < w; ++j) {
                        const GLuint a = base + i * w + j, b = a + 1, c = a + w, d = c + 1;
                        m.indices.insert(m.indices.end(), {a, d, b, a, c, d});
                    }
                }
                // Skirts on the inner edges.
                const float depth = float(step) * cell * 2.0f;
                // Facing out of the chunk is enough: across every inner edge the neighbour
                // hangs its own skirt, which faces the other way.
                auto skirt = [&](const std::vector<GLuint>& edge, bool flip) {
                    const GLuint first = GLuint(m.verts.size());
                    for (GLuint e : edge) {
                        MeshVertex v = m.verts[e];
                        v.pos[1] -= depth;
                        m.verts.push_back(v);
                    }
                    for (GLuint k = 0; k + 1 < edge.size(); ++k) {
                        const GLuint a = edge[k], b = edge[k + 1], c = first + k, d = first + k + 1;
                        if (flip) {
                            m.indices.insert(m.indices.end(), {a, d, b, a, c, d});
                        } else {
                            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
                        }
                    }
                };
                const GLuint h = GLuint(rs.size());
                std::vector<GLuint> edge;
                if (r0 > 0) {  // the -z edge, running along +x
                    edge.clear();
                    for (GLuint j = 0; j < w; ++j)
                        edge.push_back(base + j);
                    skirt(edge, false);
                }
                if (r1 < rows - 1) {  // +z
                    edge.clear();
                    for (GLuint j = 0; j < w; ++j)
                        edge.push_back(base + (h - 1) * w + j);
                    skirt(edge, true);
                }
                if (c0 > 0) {  // -x, running along +z
                    edge.clear();
                    for (GLuint i = 0; i < h; ++i)
                        edge.push_back(base + i * w);
                    skirt(edge, true);
                }
                if (c1 < cols - 1) {  // +x
                    edge.clear();
                    for (GLuint i = 0; i < h; ++i)
                        edge.push_back(base + i * w + w - 1);
                    skirt(edge, false);
                }
                range.count = GLsizei(m.indices.size()) - range.first;
                range.lo = base;
                range.hi = GLuint(m.verts.size() - 1);
                if (step == 1) {
                    const Chunk b = bounding_chunk(m.verts, base, base + h * w - 1);
                    chunk.centre = b.centre;
                    chunk.radius = b.radius;
                    chunk.size = std::max(b.size, cell);
                }
                chunk.lods.push_back(range);
                if (rs.size() <= 2 && cs.size() <= 2) break;  // a single quad: no coarser level
            }
            m.chunks.push_back(std::move(chunk));
        }
    }
    return m;
}

struct MeshProgram {
    GLuint id = 0;
    GLint vp, model, nrm, color, emission, light_dir, light_col, ambient, cam, fog, fog_col, flags,
        wave, time, tex;
};

bool link_mesh_program(MeshProgram& mp, const char* defines, std::string& error) {
    const std::string vs = std::string("#version 330 core\n") + defines + kMeshVs;
    mp.id = link(vs.c_str(), kMeshFs, error);
    if (!mp.id) return false;
    auto loc = [&](const char* name) { return glGetUniformLocation(mp.id, name); };
    mp.vp = loc("u_vp");
    mp.model = loc("u_model");
    mp.nrm = loc("u_nrm");
    mp.color = loc("u_color");
    mp.emission = loc("u_emission");
    mp.light_dir = loc("u_light_dir");
    mp.light_col = loc("u_light_col");
    mp.ambient = loc("u_ambient");
    mp.cam = loc("u_cam");
    mp.fog = loc("u_fog");
    mp.fog_col = loc("u_fog_col");
    mp.flags = loc("u_flags");
    mp.wave = loc("u_wave");
    mp.time = loc("u_time");
    mp.tex = loc("u_tex");
    return true;
}

struct BillboardProgram {
    GLuint id = 0;
    GLint vp, cam, fog, fog_col, tex;
};

struct UiBatch {
    GLuint texture;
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
    FrameStats stats() const override { return stats_; }
    std::vector<std::string> take_errors() override { return std::exchange(errors_, {}); }

private:
    void fill_mesh(GpuMesh& g, const CpuMesh& m);
    MeshHandle store_mesh(const CpuMesh& m);
    GLuint gl_texture(TextureHandle t) const;
    void ensure_target(int w, int h);
    void draw_mesh_item(const DrawItem& item);
    void draw_chunks(const GpuMesh& g, const Mat4& model, const Material& material);
    void draw_water(const Water& w);
    void set_mesh_material(const Material& m);
    void flush_billboards(GLuint texture, bool additive);
    void push_billboard(Vec3 p, Vec2 size, Rgba8 col);
    void ui_quad(const UiQuad& q);
    void ui_text(const UiText& t);
    void ui_line(const UiLine& l);
    void ui_push(GLuint texture, const UiVertex* v, size_t n, float rotation, Vec2 pivot);
    GLuint atlas_texture(const GlyphAtlas& a);
    void report(const std::string& message);

    bool ready_ = false;
    RendererOptions options_;
    MeshProgram mesh_prog_, water_prog_;
    const MeshProgram* prog_ = &mesh_prog_;  // the one set_mesh_material talks to
    BillboardProgram bb_prog_;
    GLuint sky_prog_ = 0;
    GLint sky_top_ = -1, sky_bottom_ = -1;
    GLuint ui_prog_ = 0;
    GLint ui_screen_ = -1, ui_tex_ = -1;
    GLuint empty_vao_ = 0;
    GLuint white_ = 0;
    GLuint bb_vao_ = 0, bb_vbo_ = 0;
    GLuint ui_vao_ = 0, ui_vbo_ = 0;
    size_t bb_capacity_ = 0, ui_capacity_ = 0;
    GLuint fbo_ = 0, fbo_colour_ = 0, fbo_depth_ = 0;
    int fbo_w_ = 0, fbo_h_ = 0;

    std::vector<GpuMesh> meshes_;
    std::vector<GLuint> textures_;  // by handle id - 1; 0 once released
    std::map<std::string, std::unique_ptr<Font>> fonts_;
    std::set<std::string> failed_fonts_;
    std::unordered_map<const GlyphAtlas*, GLuint> atlas_textures_;
    GpuMesh water_grid_;

    int width_ = 0, height_ = 0;
    double time_ = 0;
    FrameStats stats_;
    std::vector<std::string> errors_;
    std::set<std::string> reported_;

    // Per draw_scene state.
    Mat4 vp_;
    Vec3 cam_pos_, cam_right_, cam_up_;
    Plane planes_[6];
    GLuint bound_tex_ = 0;
    int cull_state_ = -1;
    std::vector<BillboardVertex> bb_verts_;
    std::vector<UiVertex> ui_verts_;
    std::vector<UiBatch> ui_batches_;
};

GlRenderer::~GlRenderer() {
    if (!ready_) return;
    for (GpuMesh& m : meshes_) {
        if (!m.live) continue;
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    if (water_grid_.live) {
        glDeleteVertexArrays(1, &water_grid_.vao);
        glDeleteBuffers(1, &water_grid_.vbo);
        glDeleteBuffers(1, &water_grid_.ibo);
    }
    for (GLuint t : textures_) {
        if (t) glDeleteTextures(1, &t);
    }
    for (auto& [atlas, t] : atlas_textures_)
        glDeleteTextures(1, &t);
    glDeleteTextures(1, &white_);
    glDeleteProgram(mesh_prog_.id);
    glDeleteProgram(water_prog_.id);
    glDeleteProgram(bb_prog_.id);
    glDeleteProgram(sky_prog_);
    glDeleteProgram(ui_prog_);
    glDeleteVertexArrays(1, &empty_vao_);
    glDeleteVertexArrays(1, &bb_vao_);
    glDeleteBuffers(1, &bb_vbo_);
    glDeleteVertexArrays(1, &ui_vao_);
    glDeleteBuffers(1, &ui_vbo_);
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &fbo_colour_);
        glDeleteRenderbuffers(1, &fbo_depth_);
    }
}

bool GlRenderer::init(const RendererOptions& options, std::string& error) {
    if (ready_) return true;
    options_ = options;
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; the context offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    if (!link_mesh_program(mesh_prog_, "", error)) return false;
    if (!link_mesh_program(water_prog_, "#define WATER\n", error)) return false;
    bb_prog_.id = link(kBillboardVs, kMeshFs, error);
    if (!bb_prog_.id) return false;
    sky_prog_ = link(kSkyVs, kSkyFs, error);
    if (!sky_prog_) return false;
    ui_prog_ = link(kUiVs, kUiFs, error);
    if (!ui_prog_) return false;

    auto loc = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    auto& bp = bb_prog_;
    bp.vp = loc(bp.id, "u_vp");
    bp.cam = loc(bp.id, "u_cam");
    bp.fog = loc(bp.id, "u_fog");
    bp.fog_col = loc(bp.id, "u_fog_col");
    bp.tex = loc(bp.id, "u_tex");
    sky_top_ = loc(sky_prog_, "u_top");
    sky_bottom_ = loc(sky_prog_, "u_bottom");
    ui_screen_ = loc(ui_prog_, "u_screen");
    ui_tex_ = loc(ui_prog_, "u_tex");

    glGenVertexArrays(1, &empty_vao_);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &bb_vao_);
    glGenBuffers(1, &bb_vbo_);
    glBindVertexArray(bb_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, bb_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex),
                          (void*)offsetof(BillboardVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex),
                          (void*)offsetof(BillboardVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BillboardVertex),
                          (void*)offsetof(BillboardVertex, col));

    glGenVertexArrays(1, &ui_vao_);
    glGenBuffers(1, &ui_vbo_);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          (void*)offsetof(UiVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          (void*)offsetof(UiVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          (void*)offsetof(UiVertex, col));
    glBindVertexArray(0);

    // A unit square grid for the sea, dense in the middle (where the camera is) and coarse
    // towards the fogged rim; the vertex shader moves it into waves.
    {
        constexpr int n = 128;
        auto spread = [](int i) {
            const float u = float(i) / n * 2.0f - 1.0f;
            return 0.5f * u * std::fabs(u);
        };
        MeshData grid;
        grid.positions.reserve((n + 1) * (n + 1));
        for (int r = 0; r <= n; ++r) {
            for (int c = 0; c <= n; ++c) {
                grid.positions.push_back({spread(c), 0, spread(r)});
                grid.normals.push_back({0, 1, 0});
            }
        }
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                const uint32_t a = uint32_t(r * (n + 1) + c), b = a + 1, cc = a + n + 1, d = cc + 1;
                grid.indices.insert(grid.indices.end(), {a, d, b, a, cc, d});
            }
        }
        fill_mesh(water_grid_, pack_mesh(grid));
    }

    glFrontFace(GL_CW);  // our meshes wind clockwise as the camera sees their front
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL reported an error while setting up the renderer";
        return false;
    }
    ready_ = true;
    return true;
}

void GlRenderer::fill_mesh(GpuMesh& g, const CpuMesh& m) {
    if (!g.live) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        g.live = true;
    }
    g.chunks = m.chunks;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.verts.size() * sizeof(MeshVertex)), m.verts.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, nrm));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, col));
    glBindVertexArray(0);
}

MeshHandle GlRenderer::store_mesh(const CpuMesh& m) {
    if (!ready_) return {};
    size_t slot = 0;
    while (slot < meshes_.size() && meshes_[slot].live)
        ++slot;
    if (slot == meshes_.size()) meshes_.emplace_back();
    fill_mesh(meshes_[slot], m);
    return {uint32_t(slot + 1)};
}

MeshHandle GlRenderer::upload_height_field(const std::vector<float>& heights, int cols, int rows,
                                           float cell_size, const TerrainColours& colours) {
    const MeshData full = make_height_field(heights, cols, rows, cell_size, colours);
    if (full.positions.empty()) return {};
    return store_mesh(pack_height_field(full, cols, rows, cell_size));
}

MeshHandle GlRenderer::upload_mesh(const MeshData& mesh) {
    return store_mesh(pack_mesh(mesh));
}

void GlRenderer::update_mesh(MeshHandle mesh, const MeshData& data) {
    if (!mesh.valid() || mesh.id > meshes_.size() || !meshes_[mesh.id - 1].live) return;
    fill_mesh(meshes_[mesh.id - 1], pack_mesh(data));
}

void GlRenderer::release_mesh(MeshHandle mesh) {
    if (!mesh.valid() || mesh.id > meshes_.size()) return;
    GpuMesh& g = meshes_[mesh.id - 1];
    if (!g.live) return;
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    g = GpuMesh{};
}

TextureHandle GlRenderer::load_texture(const std::string& path, std::string& error) {
    Bitmap img;
    if (!load_image(path, img, error)) return {};
    return create_texture(img, true);
}

TextureHandle GlRenderer::create_texture(const Bitmap& image, bool smooth) {
    if (!ready_ || image.empty() || image.rgba.size() != size_t(image.width) * image.height * 4) {
        return {};
    }
    // GL's first row is v = 0, the bottom: upload the rows bottom up.
    std::vector<uint8_t> flipped(image.rgba.size());
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(&flipped[size_t(image.height - 1 - y) * row], &image.rgba[size_t(y) * row],
                    row);
    }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, flipped.data());
    if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    bound_tex_ = 0;
    size_t slot = 0;
    while (slot < textures_.size() && textures_[slot])
        ++slot;
    if (slot == textures_.size()) textures_.push_back(0);
    textures_[slot] = t;
    return {uint32_t(slot + 1)};
}

void GlRenderer::release_texture(TextureHandle texture) {
    if (!texture.valid() || texture.id > textures_.size()) return;
    GLuint& t = textures_[texture.id - 1];
    if (t) glDeleteTextures(1, &t);
    t = 0;
    bound_tex_ = 0;
}

GLuint GlRenderer::gl_texture(TextureHandle t) const {
    if (!t.valid() || t.id > textures_.size() || !textures_[t.id - 1]) return white_;
    return textures_[t.id - 1];
}

Font* GlRenderer::font(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "text without a font, and the renderer has no default font";
        return nullptr;
    }
    auto it = fonts_.find(path);
    if (it != fonts_.end()) return it->second.get();
    std::unique_ptr<Font> f = Font::load(path, error);
    if (!f) return nullptr;
    return (fonts_[path] = std::move(f)).get();
}

void GlRenderer::report(const std::string& message) {
    if (reported_.insert(message).second) errors_.push_back(message);
}

void GlRenderer::ensure_target(int w, int h) {
    if (!options_.offscreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &fbo_colour_);
        glGenRenderbuffers(1, &fbo_depth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (w == fbo_w_ && h == fbo_h_) return;
    glBindTexture(GL_TEXTURE_2D, fbo_colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    bound_tex_ = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, fbo_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fbo_colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              fbo_depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        report("the offscreen framebuffer is incomplete at " + std::to_string(w) + "x" +
               std::to_string(h));
    }
    fbo_w_ = w;
    fbo_h_ = h;
}

void GlRenderer::begin_frame(int width, int height, double time) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    time_ = time;
    stats_ = {};
    if (!ready_ || width_ == 0 || height_ == 0) return;
    ensure_target(width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::set_mesh_material(const Material& m) {
    const MeshProgram& p = *prog_;
    glUniform4f(p.color, m.colour.r, m.colour.g, m.colour.b, m.colour.a);
    glUniform3f(p.emission, m.emission.r, m.emission.g, m.emission.b);
    glUniform2f(p.flags, m.unlit ? 1.0f : 0.0f, m.double_sided ? 1.0f : 0.0f);
    const GLuint tex = gl_texture(m.texture);
    if (tex != bound_tex_) {
        glBindTexture(GL_TEXTURE_2D, tex);
        bound_tex_ = tex;
    }
    const int cull = m.double_sided ? 0 : 1;
    if (cull != cull_state_) {
        if (cull) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        cull_state_ = cull;
    }
}

void GlRenderer::draw_chunks(const GpuMesh& g, const Mat4& m, const Material& material) {
    float scale = 0;
    for (int c = 0; c < 3; ++c) {
        scale = std::max(scale, Vec3{m.at(0, c), m.at(1, c), m.at(2, c)}.length());
    }
    bool prepared = false;
    for (const Chunk& chunk : g.chunks) {
        if (chunk.lods.empty() || chunk.lods[0].count == 0) continue;
        const Vec3 centre = m.transform_point(chunk.centre);
        const float radius = chunk.radius * scale;
        if (sphere_outside(planes_, centre, radius)) {
            ++stats_.culled_items;
            continue;
        }
        // One level coarser each time the distance doubles past 1.5 chunk widths.
        size_t lod = 0;
        if (chunk.lods.size() > 1) {
            const float reach = 1.5f * chunk.size * scale;
            float d = (centre - cam_pos_).length();
            while (d > reach && lod + 1 < chunk.lods.size()) {
                d *= 0.5f;
                ++lod;
            }
        }
        if (!prepared) {
            float nrm[9];
            normal_matrix(m, nrm);
            glUniformMatrix4fv(prog_->model, 1, GL_FALSE, m.m);
            glUniformMatrix3fv(prog_->nrm, 1, GL_FALSE, nrm);
            set_mesh_material(material);
            glBindVertexArray(g.vao);
            prepared = true;
        }
        const IndexRange& r = chunk.lods[lod];
        glDrawRangeElements(GL_TRIANGLES, r.lo, r.hi, r.count, GL_UNSIGNED_INT,
                            (void*)(size_t(r.first) * sizeof(uint32_t)));
        ++stats_.draw_calls;
        stats_.triangles += r.count / 3;
    }
}

void GlRenderer::draw_mesh_item(const DrawItem& item) {
    if (!item.mesh.valid() || item.mesh.id > meshes_.size()) return;
    const GpuMesh& g = meshes_[item.mesh.id - 1];
    if (!g.live) return;
    draw_chunks(g, item.model, item.material);
}

void GlRenderer::draw_water(const Water& w) {
    const float size = std::max(w.size, 1.0f);
    const Mat4 model =
        Mat4::trs({w.centre.x, w.height, w.centre.y}, Quat::identity(), {size, 1, size});
    const float k = 2.0f * kPi / std::max(w.wave_length, 0.01f);
    prog_ = &water_prog_;
    glUseProgram(water_prog_.id);
    glUniform4f(water_prog_.wave, 1.0f, w.wave_height, k, w.wave_speed);
    Material m;
    m.colour = w.colour;
    const bool blend = w.colour.a < 1.0f;
    if (blend) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    }
    draw_chunks(water_grid_, model, m);
    if (blend) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    prog_ = &mesh_prog_;
    glUseProgram(mesh_prog_.id);
}

void GlRenderer::push_billboard(Vec3 p, Vec2 size, Rgba8 col) {
    const Vec3 r = cam_right_ * (size.x * 0.5f), u = cam_up_ * (size.y * 0.5f);
    const Vec3 c[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i : {0, 1, 2, 0, 2, 3}) {
        bb_verts_.push_back({{c[i].x, c[i].y, c[i].z}, {uv[i][0], uv[i][1]}, col});
    }
}

void GlRenderer::flush_billboards(GLuint texture, bool additive) {
    if (bb_verts_.empty()) return;
    glUseProgram(bb_prog_.id);
    glDisable(GL_CULL_FACE);  // billboards are seen from the front by construction
    cull_state_ = 0;
    if (texture != bound_tex_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        bound_tex_ = texture;
    }
    glBindVertexArray(bb_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, bb_vbo_);
    const size_t bytes = bb_verts_.size() * sizeof(BillboardVertex);
    if (bytes > bb_capacity_) {
        bb_capacity_ = std::max(bytes, bb_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bb_capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), bb_verts_.data());
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(bb_verts_.size()));
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++stats_.draw_calls;
    stats_.triangles += int(bb_verts_.size() / 3);
    bb_verts_.clear();
}

void GlRenderer::draw_scene(const SceneFrame& f) {
    if (!ready_ || width_ == 0 || height_ == 0) return;
    const CameraView& cam = f.camera;
    const int vx = int(std::lround(cam.viewport.x * width_));
    const int vy = int(std::lround(cam.viewport.y * height_));
    const int vw = int(std::lround(cam.viewport.width * width_));
    const int vh = int(std::lround(cam.viewport.height * height_));
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cam.clear == ClearMode::Colour) {
        const Color c = cam.clear_colour;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (cam.sky_gradient) {
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glUseProgram(sky_prog_);
            glUniform4f(sky_top_, cam.sky_top.r, cam.sky_top.g, cam.sky_top.b, cam.sky_top.a);
            glUniform4f(sky_bottom_, cam.sky_bottom.r, cam.sky_bottom.g, cam.sky_bottom.b,
                        cam.sky_bottom.a);
            glBindVertexArray(empty_vao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.draw_calls;
        }
    } else if (cam.clear == ClearMode::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    const Mat4 view = Mat4::rotation(cam.rotation.inverse()) * Mat4::translation(-cam.position);
    const Mat4 proj = Mat4::perspective(cam.fov_y, float(vw) / float(vh), cam.near, cam.far);
    vp_ = proj * view;
    frustum_planes(vp_, planes_);
    cam_pos_ = cam.position;
    const Quat q = cam.rotation.normalized();
    cam_right_ = q * Vec3::right();
    cam_up_ = q * Vec3::up();
    const Vec3 forward = q * Vec3::forward();

    const Fog& fog = f.fog;
    const float fog_range = std::max(fog.end - fog.start, 1e-3f);
    const float fog_on = fog.enabled ? 1.0f : 0.0f;

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    cull_state_ = 1;
    glActiveTexture(GL_TEXTURE0);
    bound_tex_ = 0;

    const Vec3 ld = f.light.direction.normalized();
    const float li = f.light.intensity;
    for (const MeshProgram* mp : {&water_prog_, &mesh_prog_}) {
        const MeshProgram& p = *mp;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.vp, 1, GL_FALSE, vp_.m);
        glUniform3f(p.light_dir, ld.x, ld.y, ld.z);
        glUniform3f(p.light_col, f.light.colour.r * li, f.light.colour.g * li,
                    f.light.colour.b * li);
        glUniform3f(p.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
        glUniform3f(p.cam, cam.position.x, cam.position.y, cam.position.z);
        glUniform3f(p.fog, fog.start, 1.0f / fog_range, fog_on);
        glUniform3f(p.fog_col, fog.colour.r, fog.colour.g, fog.colour.b);
        glUniform1f(p.time, float(time_));
        glUniform1i(p.tex, 0);
    }
    prog_ = &mesh_prog_;
    const MeshProgram& p = mesh_prog_;

    // Opaque things first, in the order given.
    for (const DrawItem& item : f.items) {
        if (!item.material.transparent) draw_mesh_item(item);
    }
    for (const Water& w : f.water)
        draw_water(w);

    // Then everything blended, far to near. Sprites are batched while neighbours share a
    // texture.
    struct Blended {
        float depth;
        const DrawItem* item;
        const SpriteItem* sprite;
    };
    std::vector<Blended> blended;
    for (const DrawItem& item : f.items) {
        if (!item.material.transparent) continue;
        const Vec3 c{item.model.at(0, 3), item.model.at(1, 3), item.model.at(2, 3)};
        blended.push_back({dot(c - cam.position, forward), &item, nullptr});
    }
    for (const SpriteItem& s : f.sprites) {
        blended.push_back({dot(s.position - cam.position, forward), nullptr, &s});
    }
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Blended& a, const Blended& b) { return a.depth > b.depth; });

    glBindTexture(GL_TEXTURE_2D, 0);
    bound_tex_ = 0;
    glUseProgram(bb_prog_.id);
    glUniformMatrix4fv(bb_prog_.vp, 1, GL_FALSE, vp_.m);
    glUniform3f(bb_prog_.cam, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(bb_prog_.fog, fog.start, 1.0f / fog_range, fog_on);
    glUniform3f(bb_prog_.fog_col, fog.colour.r, fog.colour.g, fog.colour.b);
    glUniform1i(bb_prog_.tex, 0);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    GLuint sprite_tex = 0;
    bool in_mesh_prog = false;
    for (const Blended& b : blended) {
        if (b.sprite) {
            const GLuint t = gl_texture(b.sprite->texture);
            if (t != sprite_tex) flush_billboards(sprite_tex, false);
            sprite_tex = t;
            in_mesh_prog = false;
            push_billboard(b.sprite->position, b.sprite->size, to_rgba8(b.sprite->colour));
            continue;
        }
        flush_billboards(sprite_tex, false);
        if (!in_mesh_prog) {
            glUseProgram(p.id);
            in_mesh_prog = true;
        }
        draw_mesh_item(*b.item);
    }
    flush_billboards(sprite_tex, false);

    for (const ParticleItem& item : f.particles) {
        for (size_t i = 0; i < item.positions.size(); ++i) {
            const float s =
                item.sizes.empty() ? 1.0f : item.sizes[std::min(i, item.sizes.size() - 1)];
            const Color c = item.colours.empty()
                                ? Color::white()
                                : item.colours[std::min(i, item.colours.size() - 1)];
            push_billboard(item.positions[i], {s, s}, to_rgba8(c));
        }
        flush_billboards(gl_texture(item.texture), item.additive);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// ---- 2D ----

void GlRenderer::ui_push(GLuint texture, const UiVertex* v, size_t n, float rotation, Vec2 pivot) {
    if (n == 0) return;
    if (ui_batches_.empty() || ui_batches_.back().texture != texture) {
        ui_batches_.push_back({texture, GLint(ui_verts_.size()), 0});
    }
    const size_t first = ui_verts_.size();
    ui_verts_.insert(ui_verts_.end(), v, v + n);
    if (rotation != 0.0f) {
        const float a = rotation * kDeg2Rad, c = std::cos(a), s = std::sin(a);
        for (size_t i = first; i < ui_verts_.size(); ++i) {
            const float x = ui_verts_[i].pos[0] - pivot.x, y = ui_verts_[i].pos[1] - pivot.y;
            ui_verts_[i].pos[0] = pivot.x + x * c - y * s;
            ui_verts_[i].pos[1] = pivot.y + x * s + y * c;
        }
    }
    ui_batches_.back().count += GLsizei(n);
}

void GlRenderer::ui_quad(const UiQuad& q) {
    const Rgba8 col = to_rgba8(q.colour);
    if (col.a == 0 || q.rect.width <= 0 || q.rect.height <= 0) return;
    const float amount = clamp01(q.fill_amount);
    if (q.fill != FillMethod::None && amount <= 0.0f) return;
    const GLuint tex = gl_texture(q.texture);
    Rect r = q.rect;
    Rect uv = q.uv;
    // A point of the rect with its texture coordinate, by linear mapping.
    auto vert = [&](float x, float y) {
        const float u = uv.x + (x - q.rect.x) / q.rect.width * uv.width;
        const float v = uv.y + (y - q.rect.y) / q.rect.height * uv.height;
        return UiVertex{{x, y}, {u, v}, col};
    };
    const bool radial = q.fill == FillMethod::Radial && amount < 1.0f;
    if (!radial) {
        if (q.fill == FillMethod::Horizontal) {
            const float w = r.width * amount;
            if (q.fill_origin == FillOrigin::Right) r.x += r.width - w;
            r.width = w;
        } else if (q.fill == FillMethod::Vertical) {
            const float h = r.height * amount;
            if (q.fill_origin == FillOrigin::Top) r.y += r.height - h;
            r.height = h;
        }
        const UiVertex v[6] = {vert(r.x, r.y),
                               vert(r.x + r.width, r.y),
                               vert(r.x + r.width, r.y + r.height),
                               vert(r.x, r.y),
                               vert(r.x + r.width, r.y + r.height),
                               vert(r.x, r.y + r.height)};
        ui_push(tex, v, 6, q.rotation, q.pivot);
        return;
    }
    // Radial: a fan from the centre out to the rect's edge, from the origin's direction round
    // by amount of a full turn, with the corners it passes as extra points.
    const Vec2 c = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    float start = -0.5f * kPi;  // bottom
    if (q.fill_origin == FillOrigin::Right) start = 0.0f;
    if (q.fill_origin == FillOrigin::Top) start = 0.5f * kPi;
    if (q.fill_origin == FillOrigin::Left) start = kPi;
    const float dir = q.clockwise ? -1.0f : 1.0f;  // y is up: clockwise turns negative
    const float sweep = amount * 2.0f * kPi;
    std::vector<float> steps{0.0f};
    const float corners[4] = {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw),
                              std::atan2(-hh, hw)};
    for (float corner : corners) {
        float d = std::fmod(dir * (corner - start), 2.0f * kPi);
        if (d < 0) d += 2.0f * kPi;
        if (d > 1e-5f && d < sweep) steps.push_back(d);
    }
    steps.push_back(sweep);
    std::sort(steps.begin(), steps.end());
    auto edge = [&](float d) {
        const float a = start + dir * d;
        const float ca = std::cos(a), sa = std::sin(a);
        const float tx = std::fabs(ca) > 1e-6f ? hw / std::fabs(ca) : 1e30f;
        const float ty = std::fabs(sa) > 1e-6f ? hh / std::fabs(sa) : 1e30f;
        const float t = std::min(tx, ty);
        return vert(c.x + ca * t, c.y + sa * t);
    };
    std::vector<UiVertex> v;
    const UiVertex centre = vert(c.x, c.y);
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        v.push_back(centre);
        v.push_back(edge(steps[i]));
        v.push_back(edge(steps[i + 1]));
    }
    ui_push(tex, v.data(), v.size(), q.rotation, q.pivot);
}

GLuint GlRenderer::atlas_texture(const GlyphAtlas& a) {
    auto it = atlas_textures_.find(&a);
    if (it != atlas_textures_.end()) return it->second;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, a.width, a.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 a.coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Coverage becomes alpha of white, so text goes through the same shader as images.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    bound_tex_ = 0;
    atlas_textures_[&a] = t;
    return t;
}

void GlRenderer::ui_text(const UiText& t) {
    if (t.text.empty()) return;
    const Rgba8 col = to_rgba8(t.colour);
    if (col.a == 0) return;
    const std::string& path = t.font.empty() ? options_.default_font : t.font;
    if (failed_fonts_.count(path)) return;  // reported already; do not retry every frame
    std::string error;
    Font* f = font(path, error);
    if (!f) {
        failed_fonts_.insert(path);
        report(error);
        return;
    }
    const std::vector<PlacedGlyph> glyphs = f->layout(t);
    if (glyphs.empty()) return;
    const GLuint tex = atlas_texture(f->atlas(t.size));
    std::vector<UiVertex> v;
    v.reserve(glyphs.size() * 6);
    for (const PlacedGlyph& g : glyphs) {
        const UiVertex a{{g.x0, g.y0}, {g.s0, g.t1}, col}, b{{g.x1, g.y0}, {g.s1, g.t1}, col},
            c{{g.x1, g.y1}, {g.s1, g.t0}, col}, d{{g.x0, g.y1}, {g.s0, g.t0}, col};
        v.insert(v.end(), {a, b, c, a, c, d});
    }
    ui_push(tex, v.data(), v.size(), t.rotation, t.pivot);
}

void GlRenderer::ui_line(const UiLine& l) {
    const Vec2 d = l.to - l.from;
    const float len = d.length();
    if (len <= 0 || l.width <= 0) return;
    const Vec2 n = Vec2{-d.y, d.x} * (0.5f * l.width / len);
    const Rgba8 col = to_rgba8(l.colour);
    const Vec2 p[4] = {l.from - n, l.to - n, l.to + n, l.from + n};
    UiVertex v[6];
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        v[i] = {{p[order[i]].x, p[order[i]].y}, {0, 0}, col};
    ui_push(white_, v, 6, 0, {});
}

void GlRenderer::draw_ui(const std::vector<UiCommand>& commands) {
    if (!ready_ || width_ == 0 || height_ == 0 || commands.empty()) return;
    ui_verts_.clear();
    ui_batches_.clear();
    for (const UiCommand& c : commands) {
        if (const auto* q = std::get_if<UiQuad>(&c)) {
            ui_quad(*q);
        } else if (const auto* t = std::get_if<UiText>(&c)) {
            ui_text(*t);
        } else if (const auto* l = std::get_if<UiLine>(&c)) {
            ui_line(*l);
        }
    }
    if (ui_verts_.empty()) return;
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_prog_);
    glUniform2f(ui_screen_, float(width_), float(height_));
    glUniform1i(ui_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    const size_t bytes = ui_verts_.size() * sizeof(UiVertex);
    if (bytes > ui_capacity_) {
        ui_capacity_ = std::max(bytes, ui_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui_capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), ui_verts_.data());
    for (const UiBatch& b : ui_batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats_.draw_calls;
        stats_.triangles += b.count / 3;
    }
    bound_tex_ = 0;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void GlRenderer::end_frame() {
    if (!ready_) return;
    glBindVertexArray(0);
    glUseProgram(0);
}

Bitmap GlRenderer::read_pixels() {
    Bitmap img;
    if (!ready_ || width_ == 0 || height_ == 0) return img;
    img.width = width_;
    img.height = height_;
    img.rgba.resize(size_t(width_) * height_ * 4);
    std::vector<uint8_t> bottom_up(img.rgba.size());
    if (options_.offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    const size_t row = size_t(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&img.rgba[size_t(y) * row], &bottom_up[size_t(height_ - 1 - y) * row], row);
    }
    // Screens show no transparency: a screenshot is opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = 255;
    return img;
}

}  // namespace

std::unique_ptr<Renderer> make_gl_renderer() {
    return std::make_unique<GlRenderer>();
}

}  // namespace td
