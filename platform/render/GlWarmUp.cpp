// Warming up: every program drawn once in each state the frames use, into the targets they
// use, before the first frame needs it. Drivers compile lazily (Mesa's software rasteriser
// builds its code per program, target format, blending, depth and texture kind at the first
// draw), which would otherwise land in a scene's first frames as a hitch.
#include <algorithm>
#include <initializer_list>

#include "platform/render/GlInternal.h"

namespace td::gl {
namespace {

// Depth, blending and culling of one pass of the frame.
struct PassState {
    bool depth_test, depth_write, blend, additive, cull;
};

void apply(const PassState& s) {
    if (s.depth_test) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(s.depth_write ? GL_TRUE : GL_FALSE);
    if (s.blend) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    glBlendFunc(GL_SRC_ALPHA, s.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    if (s.cull) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

}  // namespace

void GlRenderer::warm_up() {
    if (!ready_) return;
    // Stand-ins for the kinds of texture drawn: plain white (nearest), an image with mipmaps,
    // and a glyph atlas (one channel).
    Bitmap image;
    image.width = image.height = 2;
    image.rgba.assign(16, 255);
    const TextureHandle smooth = create_texture(image, true);
    // The sampling code also differs for sides that are not powers of two (an advert's image).
    Bitmap odd;
    odd.width = odd.height = 3;
    odd.rgba.assign(36, 255);
    const TextureHandle uneven = create_texture(odd, true);
    const uint8_t coverage[4] = {0, 0, 0, 0};
    const GLuint atlas = make_coverage_texture(2, 2, coverage);
    const GLuint kinds[2] = {white_, gl_texture(smooth)};

    // Every vertex at one point, and an empty scissor: the draws set the driver's state up and
    // change no pixel.
    const Mat4 collapse = Mat4::scaling({0, 0, 0});
    const Mat4 id = Mat4::identity();
    const float nrm[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const BillboardVertex bb[3] = {};
    const UiVertex ui[3] = {};

    const PassState opaque{true, true, false, false, true};
    const PassState opaque_two_sided{true, true, false, false, false};
    const PassState sky{true, false, false, false, false};
    const PassState blended{true, false, true, false, true};
    const PassState blended_two_sided{true, false, true, false, false};
    const PassState additive{true, false, true, true, false};
    const PassState overlay{false, false, true, false, false};

    // A triangle of the bound program in each state, with each kind of texture.
    auto draw_each = [&](std::initializer_list<PassState> states) {
        for (const PassState& s : states) {
            apply(s);
            for (GLuint t : kinds) {
                glBindTexture(GL_TEXTURE_2D, t);
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
        }
    };
    auto draw_all = [&] {
        glViewport(0, 0, 1, 1);
        glActiveTexture(GL_TEXTURE0);
        for (const MeshProgram* p : {&mesh_prog_, &plain_prog_, &water_prog_}) {
            use_program(p->id);
            glUniformMatrix4fv(p->vp, 1, GL_FALSE, id.m);
            glUniformMatrix4fv(p->model, 1, GL_FALSE, collapse.m);
            glUniformMatrix3fv(p->nrm, 1, GL_FALSE, nrm);
            glUniform1i(p->tex, 0);
            glBindVertexArray(water_grid_.vao);
            draw_each({opaque, opaque_two_sided, blended, blended_two_sided});
        }
        apply(sky);
        use_program(sky_prog_);
        glBindVertexArray(empty_vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        use_program(bb_prog_.id);
        glUniformMatrix4fv(bb_prog_.vp, 1, GL_FALSE, id.m);
        glUniform1i(bb_prog_.tex, 0);
        glBindVertexArray(bb_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, bb_vbo_);
        stream_vertices(bb, sizeof bb);
        draw_each({blended_two_sided, additive});
        apply(overlay);
        use_program(ui_prog_);
        glUniform2f(ui_screen_, 1, 1);
        glUniform1i(ui_tex_, 0);
        glBindVertexArray(ui_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
        stream_vertices(ui, sizeof ui);
        for (const GLuint t : {white_, gl_texture(smooth), gl_texture(uneven), atlas}) {
            glUniform1f(ui_coverage_, t == atlas ? 1.0f : 0.0f);
            glBindTexture(GL_TEXTURE_2D, t);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    };

    // Into the frame's own target and the smaller one the world takes below scale 1 (their
    // formats are what counts: a small one does until a frame sizes it), drawing nothing.
    GLint bound = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    if (options_.offscreen) ensure_target(std::max(fbo_w_, 1), std::max(fbo_h_, 1));
    glBindFramebuffer(GL_FRAMEBUFFER, frame_target());
    draw_all();
    ensure_world_target(std::max(world_w_, 3), std::max(world_h_, 3));
    draw_all();
    // And the scaled world filtered up into the frame, on four pixels of the frame kept aside in
    // the world's target and put back. The target's sides are not powers of two, as the frames'
    // seldom are: the sampling code differs.
    glDisable(GL_SCISSOR_TEST);
    auto blit = [&](GLuint from, GLuint to, int from_side, int to_side, GLenum filter) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, from_side, from_side, 0, 0, to_side, to_side, GL_COLOR_BUFFER_BIT,
                          filter);
    };
    blit(frame_target(), world_fbo_, 2, 2, GL_NEAREST);
    blit(world_fbo_, frame_target(), 1, 2, GL_LINEAR);
    blit(world_fbo_, frame_target(), 2, 2, GL_NEAREST);
    glFinish();  // the compiling happens now, not in the next frame

    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindVertexArray(0);
    use_program(0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDeleteTextures(1, &atlas);
    release_texture(smooth);
    release_texture(uneven);
    bound_tex_ = 0;
    cull_state_ = -1;
}

}  // namespace td::gl
