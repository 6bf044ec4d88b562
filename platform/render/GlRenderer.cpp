// OpenGL 3.3 core renderer: its set-up, the frame's target, textures and screenshots. The
// drawing itself lives in the other Gl*.cpp files (see GlInternal.h).
#include <algorithm>
#include <cstring>

#include "platform/render/GlInternal.h"
#include "platform/render/Image.h"

namespace td::gl {

// Releases what init() and later calls made on the GPU. These are plain GL names that nothing else
// frees, so a new GL object needs its own line here. The context must still be current, which
// means the renderer has to go before the window or context does.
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
    // Slots of released textures hold 0 and are passed over.
    for (GLuint t : textures_) {
        if (t) glDeleteTextures(1, &t);
    }
    // Glyph atlas textures belong to the renderer, not to the Font whose GlyphAtlas is the key.
    for (auto& [atlas, t] : atlas_textures_)
        glDeleteTextures(1, &t);
    glDeleteTextures(1, &white_);
    glDeleteProgram(mesh_prog_.id);
    glDeleteProgram(water_prog_.id);
    glDeleteProgram(plain_prog_.id);
    glDeleteProgram(bb_prog_.id);
    glDeleteProgram(sky_prog_);
    glDeleteProgram(ui_prog_);
    glDeleteVertexArrays(1, &empty_vao_);
    glDeleteVertexArrays(1, &bb_vao_);
    glDeleteBuffers(1, &bb_vbo_);
    glDeleteVertexArrays(1, &ui_vao_);
    glDeleteSamplers(1, &ui_sampler_);
    glDeleteBuffers(1, &ui_vbo_);
    // The offscreen target exists only once ensure_target() has made it. Its colour is a texture,
    // while the scaled world's colour below is a renderbuffer: each must go through the delete
    // call of its own kind.
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &fbo_colour_);
        glDeleteRenderbuffers(1, &fbo_depth_);
    }
    if (world_fbo_) {
        glDeleteFramebuffers(1, &world_fbo_);
        glDeleteRenderbuffers(1, &world_colour_);
        glDeleteRenderbuffers(1, &world_depth_);
    }
}

// Needs a current GL context. ready_ is set last, after every step has succeeded; begin_frame(),
// create_texture(), store_mesh() and read_pixels() do no GL work without it. A call after success
// returns true at once and ignores the new options.
bool GlRenderer::init(const RendererOptions& options, std::string& error) {
    if (ready_) return true;
    options_ = options;
#ifndef __EMSCRIPTEN__  // a WebGL 2 context is always enough
    // epoxy gives the version as major * 10 + minor: 3.3 is 33, and a context of 21 is reported as
    // "2.1".
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; the context offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
#endif
    if (!link_programs(error)) return false;

    // The core profile draws nothing without a vertex array bound, even when a draw reads no
    // attributes.
    glGenVertexArrays(1, &empty_vao_);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; with only one level uploaded the texture would
    // be incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    init_billboards();
    init_ui();
    // Fills its mesh through fill_mesh() directly: store_mesh() turns everything away until ready_
    // is set.
    init_water_grid();

    glFrontFace(GL_CW);  // our meshes wind clockwise as the camera sees their front
    glCullFace(GL_BACK);
    // Fragments at exactly the depth already stored pass too, which GL's default, GL_LESS, would
    // reject.
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Rows are tightly packed. With GL's default alignment of 4, a one-byte-per-pixel glyph atlas
    // 30 pixels wide would be read as if each row took 32 bytes, and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL keeps its error flag until it is asked, so this one check also covers the calls made by
    // link_programs() and the init_ functions above.
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL reported an error while setting up the renderer";
        return false;
    }
    ready_ = true;
    return true;
}

TextureHandle GlRenderer::load_texture(const std::string& path, std::string& error) {
    Bitmap img;
    if (!load_image(path, img, error)) return {};
    return create_texture(img, true);
}

namespace {

// The uv rect around the texels that are not wholly transparent; empty if there are none.
Rect visible_part(const Bitmap& image) {
    // Starts inside out, so the first visible texel sets all four bounds; x1 still at -1 after the
    // loops means there was none. The caller must have checked that rgba holds width * height * 4
    // bytes.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.rgba[size_t(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {};
    // The bounds are inclusive, hence the + 1. In a 4x4 image with only texels 1 and 2 of the top
    // row visible, x0 = 1, x1 = 2 and y0 = y1 = 0, giving x 0.25, y 0.75, width 0.5, height 0.25.
    const float w = float(image.width), h = float(image.height);
    // Rows run top down, v from the bottom.
    return {float(x0) / w, float(image.height - 1 - y1) / h, float(x1 + 1 - x0) / w,
            float(y1 + 1 - y0) / h};
}

}  // namespace

// Returns an empty handle when the pixel buffer does not match the stated size, since the flip and
// the upload below both trust width and height.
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
    // The smaller levels are computed from level 0, so this has to follow the upload. The
    // minifying filter below must agree with it: a mipmap filter without the levels leaves the
    // texture incomplete.
    if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
    images_[t] = {smooth, image.width, image.height, visible_part(image)};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The binding was changed here without going through the cached name, so the cache is reset.
    bound_tex_ = 0;
    // The first released slot is reused before the list grows. Ids are slot + 1, which keeps 0
    // free for "no texture"; a handle kept past its release may therefore come to name a newer
    // texture.
    size_t slot = 0;
    while (slot < textures_.size() && textures_[slot])
        ++slot;
    if (slot == textures_.size()) textures_.push_back(0);
    textures_[slot] = t;
    return {uint32_t(slot + 1)};
}

// Releasing twice does no harm while the slot is still empty. The bound name is forgotten as well,
// because GL may hand the same name to the next texture.
void GlRenderer::release_texture(TextureHandle texture) {
    if (!texture.valid() || texture.id > textures_.size()) return;
    GLuint& t = textures_[texture.id - 1];
    images_.erase(t);
    if (t) glDeleteTextures(1, &t);
    t = 0;
    bound_tex_ = 0;
}

// A handle that is empty, out of range or released gives the 1x1 white texture, so callers always
// have something valid to bind.
GLuint GlRenderer::gl_texture(TextureHandle t) const {
    if (!t.valid() || t.id > textures_.size() || !textures_[t.id - 1]) return white_;
    return textures_[t.id - 1];
}

// Into the bound array buffer, in fresh storage each time: rewriting storage that an earlier
// draw of the frame still reads would make the driver wait for that draw (with a software
// rasteriser, for the whole frame so far to be filled).
void GlRenderer::stream_vertices(const void* data, size_t bytes) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
}

// Skips the switch when the program is already in use. This holds only while used_program_ matches
// GL, so a direct glUseProgram() elsewhere must update or reset it.
void GlRenderer::use_program(GLuint id) {
    if (id == used_program_) return;
    glUseProgram(id);
    used_program_ = id;
}

void GlRenderer::report(const std::string& message) {
    // reported_ is never emptied by take_errors(), so a fault that recurs every frame is passed on
    // once in the renderer's life.
    if (reported_.insert(message).second) errors_.push_back(message);
}

// Leaves the frame's target bound: the window's own framebuffer, or the offscreen one, whose
// storage is remade only when the size changes.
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
    // Stored even if the framebuffer was incomplete, so the same size is not tried again every
    // frame.
    fbo_w_ = w;
    fbo_h_ = h;
}

void GlRenderer::set_world_scale(float scale) {
    // std::clamp would let NaN through, as its comparisons with NaN are all false. Otherwise 0.1
    // becomes 0.25 and 2 becomes 1.
    world_scale_ = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.25f, 1.0f);
}

GLuint GlRenderer::frame_target() const {
    return options_.offscreen ? fbo_ : 0;
}

// The smaller target the world is drawn into below scale 1, bound.
void GlRenderer::ensure_world_target(int w, int h) {
    if (!world_fbo_) {
        glGenFramebuffers(1, &world_fbo_);
        glGenRenderbuffers(1, &world_colour_);
        glGenRenderbuffers(1, &world_depth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, world_fbo_);
    if (w == world_w_ && h == world_h_) return;
    glBindRenderbuffer(GL_RENDERBUFFER, world_colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, world_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, world_colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              world_depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        report("the scaled world's framebuffer is incomplete at " + std::to_string(w) + "x" +
               std::to_string(h));
    }
    world_w_ = w;
    world_h_ = h;
}

// Sized to the frame and the scale, cleared on the frame's first camera and shared by the
// others.
void GlRenderer::bind_world_target() {
    // Rounded up and at least one pixel: 1281 pixels at scale 0.5 make 641.
    ensure_world_target(std::max(1, int(std::ceil(float(width_) * world_scale_))),
                        std::max(1, int(std::ceil(float(height_) * world_scale_))));
    // An earlier camera of this frame has already drawn here; clearing again would wipe its
    // picture.
    if (world_pending_) return;
    // glClear obeys the scissor box and the depth mask, so state left by earlier drawing would
    // keep parts of the target from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    world_pending_ = true;
}

// The scaled world, filtered up to the frame's size; from here on the frame's own target.
void GlRenderer::resolve_world() {
    // Makes repeated calls harmless: read_pixels() and end_frame() both come through here, and
    // only the first one copies.
    if (!world_pending_) return;
    world_pending_ = false;
    world_resolved_ = true;
    // The scissor box would cut the blit as well.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, world_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_target());
    glBlitFramebuffer(0, 0, world_w_, world_h_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    // Joins the read and draw bindings again, so that drawing after this lands on top of the
    // scaled-up world.
    glBindFramebuffer(GL_FRAMEBUFFER, frame_target());
    ++stats_.draw_calls;
}

// The size, time and per-frame flags are reset even when nothing can be drawn, so a zero-sized
// frame does not inherit a pending world or old statistics.
void GlRenderer::begin_frame(int width, int height, double time) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    time_ = time;
    stats_ = {};
    world_pending_ = false;
    world_resolved_ = false;
    if (!ready_ || width_ == 0 || height_ == 0) return;
    ensure_target(width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::end_frame() {
    if (!ready_) return;
    // If nothing has needed the full-size target since the world was drawn, this is where the
    // world reaches it.
    resolve_world();
    glBindVertexArray(0);
    use_program(0);
}

Bitmap GlRenderer::read_pixels() {
    Bitmap img;
    if (!ready_ || width_ == 0 || height_ == 0) return img;
    // The world may still be waiting in its smaller target, and the picture would lack it.
    resolve_world();
    img.width = width_;
    img.height = height_;
    img.rgba.resize(size_t(width_) * height_ * 4);
    std::vector<uint8_t> bottom_up(img.rgba.size());
    if (options_.offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The window's picture is read from the back buffer, so this has to come before the
        // buffers are swapped.
        glReadBuffer(GL_BACK);
    }
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    const size_t row = size_t(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        // GL returns the bottom row first, while Bitmap rows run top down.
        std::memcpy(&img.rgba[size_t(y) * row], &bottom_up[size_t(height_ - 1 - y) * row], row);
    }
    // Screens show no transparency: a screenshot is opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = 255;
    return img;
}

}  // namespace td::gl

namespace td {

// Touches no GL yet: the caller must make a context current and call init() before drawing.
std::unique_ptr<Renderer> make_gl_renderer() {
    return std::make_unique<gl::GlRenderer>();
}

}  // namespace td
