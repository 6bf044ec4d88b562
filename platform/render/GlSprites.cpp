// Camera-facing billboards: sprites, sorted with the other blended things, and particles,
// one batch per item. The CPU places the corners; the mesh fragment shader draws them.
#include <algorithm>
#include <cstddef>

#include "platform/render/GlInternal.h"

namespace td::gl {

// The attribute numbers 0, 1 and 2 must match the layout locations in kBillboardVs. The buffer is
// bound before the pointers are set because the vertex array records whichever buffer is bound at
// that moment.
void GlRenderer::init_billboards() {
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
    // Normalised: bytes 0..255 reach the shader as 0..1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BillboardVertex),
                          (void*)offsetof(BillboardVertex, col));
}

// Only queues vertices; flush_billboards draws them. The corners use the camera axes that
// draw_scene sets for this view.
void GlRenderer::push_billboard(Vec3 p, Vec2 size, Rgba8 col) {
    const Vec3 r = cam_right_ * (size.x * 0.5f), u = cam_up_ * (size.y * 0.5f);
    const Vec3 c[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles sharing the diagonal from corner 0 to corner 2, six vertices without an index
    // buffer.
    for (int i : {0, 1, 2, 0, 2, 3}) {
        bb_verts_.push_back({{c[i].x, c[i].y, c[i].z}, {uv[i][0], uv[i][1]}, col});
    }
}

// Expects blending and depth writes to be set up by the caller. With nothing queued it returns
// before touching any state, so callers may flush freely.
void GlRenderer::flush_billboards(GLuint texture, bool additive) {
    if (bb_verts_.empty()) return;
    use_program(bb_prog_.id);
    glDisable(GL_CULL_FACE);  // billboards are seen from the front by construction
    // Keeps the cached state true, so set_mesh_material turns culling back on for the next
    // one-sided mesh.
    cull_state_ = 0;
    if (texture != bound_tex_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        bound_tex_ = texture;
        ++stats_.texture_binds;
    }
    glBindVertexArray(bb_vao_);
    // A vertex array does not restore the GL_ARRAY_BUFFER binding, so it is bound separately.
    glBindBuffer(GL_ARRAY_BUFFER, bb_vbo_);
    stream_vertices(bb_verts_.data(), bb_verts_.size() * sizeof(BillboardVertex));
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(bb_verts_.size()));
    // Later draws rely on ordinary alpha blending, so it is put back at once.
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++stats_.draw_calls;
    stats_.triangles += int(bb_verts_.size() / 3);
    bb_verts_.clear();
}

void GlRenderer::draw_particles(const std::vector<ParticleItem>& particles) {
    for (const ParticleItem& item : particles) {
        for (size_t i = 0; i < item.positions.size(); ++i) {
            // A short list repeats its last entry: with 3 sizes, particle 5 takes index 2, and a
            // single entry serves the whole item.
            const float s =
                item.sizes.empty() ? 1.0f : item.sizes[std::min(i, item.sizes.size() - 1)];
            const Color c = item.colours.empty()
                                ? Color::white()
                                : item.colours[std::min(i, item.colours.size() - 1)];
            push_billboard(item.positions[i], {s, s}, to_rgba8(c));
        }
        flush_billboards(gl_texture(item.texture), item.additive);
    }
}

}  // namespace td::gl
