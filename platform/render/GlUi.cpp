// The 2D pass: quads with their fills, lines and text, batched by texture and drawn on top
// of the scene in the order given; fonts and their glyph atlases.
#include <algorithm>
#include <cstddef>

#include "platform/render/GlInternal.h"

namespace td::gl {

void GlRenderer::init_ui() {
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
    // The UI's images are drawn near their own size: one mipmap level a pixel (the nearest)
    // looks the same as blending two and costs the software rasteriser half the fetches.
    glGenSamplers(1, &ui_sampler_);
    glSamplerParameteri(ui_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(ui_sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(ui_sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(ui_sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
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
    if (!f->fallback_note().empty()) report(f->fallback_note());
    return (fonts_[path] = std::move(f)).get();
}

void GlRenderer::ui_push(GLuint texture, const UiVertex* v, size_t n, float rotation, Vec2 pivot,
                         bool coverage) {
    if (n == 0) return;
    if (ui_batches_.empty() || ui_batches_.back().texture != texture ||
        ui_batches_.back().coverage != coverage) {
        ui_batches_.push_back({texture, coverage, GLint(ui_verts_.size()), 0});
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

// The rasteriser fills every pixel of a quad, transparent or not: r (a part of q.rect) is cut
// to where q's image shows, with room for the filter. False if nothing of it shows. Tiled
// images (uv past 0..1) are left whole.
bool GlRenderer::cut_to_visible(const UiQuad& q, Rect& r) const {
    const auto it = images_.find(gl_texture(q.texture));
    if (it == images_.end()) return true;
    const ImageInfo& image = it->second;
    if (image.visible.width <= 0 || image.visible.height <= 0) return false;
    // One side: the rect's span [p, p + extent) maps to uv [u, u + du); keep [lo, hi) of it.
    auto cut = [](float p, float extent, float u, float du, float vis, float vis_extent,
                  float texels, float& lo, float& hi) {
        if (du == 0 || std::min(u, u + du) < -1e-4f || std::max(u, u + du) > 1 + 1e-4f) return;
        // The filter reaches a texel of the level it samples past the last visible one; that
        // level's texels are as wide as one pixel's footprint, and mipmaps blur one more.
        const float footprint = std::max(1.0f, std::fabs(du) * texels / extent);
        const float margin = 2.0f * footprint / texels;
        const float u0 = vis - margin, u1 = vis + vis_extent + margin;
        float a = p + (u0 - u) / du * extent, b = p + (u1 - u) / du * extent;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    cut(q.rect.x, q.rect.width, q.uv.x, q.uv.width, image.visible.x, image.visible.width,
        float(image.width), x0, x1);
    cut(q.rect.y, q.rect.height, q.uv.y, q.uv.height, image.visible.y, image.visible.height,
        float(image.height), y0, y1);
    if (x1 <= x0 || y1 <= y0) return false;
    r = {x0, y0, x1 - x0, y1 - y0};
    return true;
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
        if (!cut_to_visible(q, r)) return;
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

GLuint GlRenderer::make_coverage_texture(int w, int h, const uint8_t* coverage) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One channel of coverage: the UI shader reads it as the alpha of white (u_coverage).
    bound_tex_ = 0;
    return t;
}

GLuint GlRenderer::atlas_texture(const GlyphAtlas& a) {
    auto it = atlas_textures_.find(&a);
    if (it != atlas_textures_.end()) return it->second;
    const GLuint t = make_coverage_texture(a.width, a.height, a.coverage.data());
    atlas_textures_[&a] = t;
    return t;
}

// The font a text is drawn in; nullptr (reported once) if it does not load.
Font* GlRenderer::text_font(const UiText& t) {
    const std::string& path = t.font.empty() ? options_.default_font : t.font;
    if (failed_fonts_.count(path)) return nullptr;  // reported already; do not retry every frame
    std::string error;
    Font* f = font(path, error);
    if (!f) {
        failed_fonts_.insert(path);
        report(error);
    }
    return f;
}

void GlRenderer::prepare_ui(const std::vector<UiCommand>& commands) {
    if (!ready_) return;
    for (const UiCommand& c : commands) {
        const auto* t = std::get_if<UiText>(&c);
        if (!t) continue;
        if (Font* f = text_font(*t)) atlas_texture(f->atlas(t->size));
    }
}

void GlRenderer::ui_text(const UiText& t) {
    if (t.text.empty()) return;
    const Rgba8 col = to_rgba8(t.colour);
    if (col.a == 0) return;
    Font* f = text_font(t);
    if (!f) return;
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
    ui_push(tex, v.data(), v.size(), t.rotation, t.pivot, true);
}

void GlRenderer::ui_line(const UiLine& l) {
    const Vec2 d = l.to - l.from;
    const float len = d.length();
    if (len <= 0 || l.width <= 0) return;
    // Perpendicular to the line and half its width long: from (0, 0) to (10, 0) with width 2 it is
    // (0, 1), giving a strip from y -1 to 1.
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
    if (!ready_ || width_ == 0 || height_ == 0) return;
    resolve_world();
    if (commands.empty()) return;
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
    use_program(ui_prog_);
    glUniform2f(ui_screen_, float(width_), float(height_));
    glUniform1i(ui_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    stream_vertices(ui_verts_.data(), ui_verts_.size() * sizeof(UiVertex));
    bool coverage = false;
    glUniform1f(ui_coverage_, 0.0f);
    GLuint bound_sampler = 0;
    for (const UiBatch& b : ui_batches_) {
        if (b.coverage != coverage) {
            coverage = b.coverage;
            glUniform1f(ui_coverage_, coverage ? 1.0f : 0.0f);
        }
        // Textures without mipmaps (glyph atlases, pixel art) keep their own filter.
        const auto image = images_.find(b.texture);
        const bool mipmapped = image != images_.end() && image->second.mipmapped;
        const GLuint sampler = mipmapped ? ui_sampler_ : 0;
        if (sampler != bound_sampler) glBindSampler(0, bound_sampler = sampler);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats_.texture_binds;
        ++stats_.ui_batches;
        ++stats_.draw_calls;
        stats_.triangles += b.count / 3;
    }
    glBindSampler(0, 0);
    bound_tex_ = 0;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace td::gl
