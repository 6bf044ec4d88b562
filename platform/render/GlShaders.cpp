// Shader sources and linking. Shaders stay small because the game must hold its frame rate
// on Mesa's software rasteriser: lighting and fog are worked out per vertex.
//
// The sources are written once, in the common ground of GLSL 3.30 core and GLSL ES 3.00, and
// carry no #version line: the header of the target is put in front when they are compiled.
#include <string>

#include "platform/render/GlInternal.h"

namespace td::gl {
namespace {

// One source gives the mesh, plain and water programs; lighting is finished here, so the fragment
// stage only textures and fogs. Under WATER, two sines of half the wave height each keep the
// surface within one full wave height of its rest level, the bound draw_scene uses for the
// troughs. The wave normal comes from the slopes of those sines and replaces the mesh's own, so
// changing a phase means changing its cosine too. Fog example: start 50, end 150 gives u_fog (50,
// 0.01, 1), and a vertex 100 away gets (100 - 50) * 0.01 = 0.5.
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

// Also linked with the billboard vertex shader, so both vertex shaders must write v_col, v_uv and
// v_fog under these names and types. Fog changes the colour but leaves alpha alone, so a fogged
// see-through surface keeps its blending weight.
const char* kMeshFs = R"(
in vec4 v_col;
in vec2 v_uv;
in float v_fog;
uniform sampler2D u_tex;
uniform vec3 u_fog_col;
out vec4 o_col;
void main() {
#ifdef PLAIN
    vec4 c = v_col;  // untextured: no sampling for every pixel
#else
    vec4 c = v_col * texture(u_tex, v_uv);
#endif
    o_col = vec4(mix(c.rgb, u_fog_col, v_fog), c.a);
}
)";

// Billboards: already placed in the world on the CPU.
const char* kBillboardVs = R"(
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

const char* kSkyVs = R"(
out float v_t;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    v_t = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient follows the height of the viewport, not the view direction. The triangle's corners
// lie at y -1, -1 and 3, giving v_t 0, 0 and 2; the visible part runs from 0 at the bottom edge to
// 1 at the top.
const char* kSkyFs = R"(
uniform vec4 u_top;
uniform vec4 u_bottom;
in float v_t;
out vec4 o_col;
void main() { o_col = mix(u_bottom, u_top, clamp(v_t, 0.0, 1.0)); }
)";

// Maps 0..u_screen to clip space -1..1 without flipping y, so y 0 is the bottom edge. With a width
// of 800, x = 200 becomes 200 / 800 * 2 - 1 = -0.5.
const char* kUiVs = R"(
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

// With coverage on, the texture shapes alpha only and the colour is the vertex's: red 0.5 under
// vertex alpha 0.8 gives alpha 0.4.
const char* kUiFs = R"(
in vec4 v_col;
in vec2 v_uv;
uniform sampler2D u_tex;
uniform float u_coverage;  // 1: the texture holds coverage in its red channel (glyph atlases)
out vec4 o_col;
void main() {
    vec4 t = texture(u_tex, v_uv);
    o_col = v_col * (u_coverage > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t);
}
)";

#ifdef __EMSCRIPTEN__
// GLSL ES has no default float precision in fragment shaders, so one must be declared here for the
// sources to compile. The #version line has to come before everything else.
constexpr const char* kVersionHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision mediump sampler2D;\n";
#else
// Desktop GLSL needs no precision lines.
constexpr const char* kVersionHeader = "#version 330 core\n";
#endif

// defines go between the version header and the source.
GLuint compile(GLenum type, const char* defines, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    // GL joins the three strings in this order; a null length array means each one is
    // zero-terminated, so empty defines add nothing.
    const char* parts[3] = {kVersionHeader, defines, src};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed, so the message is still a valid string if the driver writes no log; longer logs
        // are cut to fit.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages get the same defines, which keeps their #ifdef branches in step. The caller owns the
// returned program; 0 means failure, with the reason in error.
GLuint link(const char* vs_src, const char* fs_src, std::string& error, const char* defines = "") {
    GLuint vs = compile(GL_VERTEX_SHADER, defines, vs_src, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, defines, fs_src, error);
    if (!fs) {
        // No program holds the vertex shader yet, so it has to be freed here.
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion: they live until the program goes, so neither
    // a success nor a failed link leaves them behind.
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

// Locations belong to one program, so each variant looks up its own. A uniform the variant lacks,
// such as u_wave outside WATER or u_tex under PLAIN, gets -1, which glUniform calls silently
// ignore; that lets draw_scene set the same list on all three.
bool link_mesh_program(MeshProgram& mp, const char* defines, std::string& error) {
    mp.id = link(kMeshVs, kMeshFs, error, defines);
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

}  // namespace

// Stops at the first failure and leaves that shader's message in error.
bool GlRenderer::link_programs(std::string& error) {
    if (!link_mesh_program(mesh_prog_, "", error)) return false;
    if (!link_mesh_program(plain_prog_, "#define PLAIN\n", error)) return false;
    // Water takes its colour from vertices and uniforms alone, hence PLAIN along with the waves.
    if (!link_mesh_program(water_prog_, "#define WATER\n#define PLAIN\n", error)) return false;
    // Linked without PLAIN, so billboards do sample their texture.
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
    ui_coverage_ = loc(ui_prog_, "u_coverage");
    return true;
}

}  // namespace td::gl
