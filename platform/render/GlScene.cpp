// The 3D pass of one camera: clearing and sky, culling against the view, lit meshes and
// terrain chunks, the sea, then everything blended from far to near.
#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/render/GlInternal.h"

namespace td::gl {
namespace {

// Cofactors of the upper 3x3: the inverse transpose up to a positive factor (the shader
// normalises), so normals survive non-uniform scale.
void normal_matrix(const Mat4& m, float out[9]) {
    auto a = [&](int r, int c) { return m.at(r, c); };
    float cof[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Cyclic indices build the alternating sign into the cofactor: for r = 0, c = 1 this
            // gives a12 * a20 - a10 * a22, already negated.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    }
    const float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    // Cofactors equal the inverse transpose times the determinant, so a mirroring matrix would
    // turn normals inside out. For a scale of (-1, 1, 1) the diagonal (1, -1, -1) becomes (-1, 1,
    // 1).
    const float sign = det < 0 ? -1.0f : 1.0f;
    // Written column by column, as glUniformMatrix3fv expects when its transpose flag is GL_FALSE.
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = cof[r][c] * sign;
    }
}

// The six planes of the clip volume, pointing inwards.
void frustum_planes(const Mat4& vp, Plane out[6]) {
    // A row times a world point gives one clip coordinate, so planes built from rows of the
    // view-projection matrix test world positions directly.
    auto row = [&](int r) { return Plane{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
    const Plane w = row(3);
    for (int i = 0; i < 3; ++i) {
        const Plane p = row(i);
        // A point is inside when -w <= x <= w, which gives the two planes w + x >= 0 and w - x >=
        // 0; y and z follow the same pattern.
        out[i * 2] = {w.a + p.a, w.b + p.b, w.c + p.c, w.d + p.d};
        out[i * 2 + 1] = {w.a - p.a, w.b - p.b, w.c - p.c, w.d - p.d};
    }
    for (int i = 0; i < 6; ++i) {
        Plane& p = out[i];
        const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        // Unit normals make the plane value a true distance, which sphere_outside compares with a
        // radius.
        if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
    }
}

// The world-space box around a box of the mesh's frame, along one axis (0 x, 1 y, 2 z).
void box_span(const Mat4& m, Vec3 lo, Vec3 hi, int axis, float& out_lo, float& out_hi) {
    out_lo = out_hi = m.at(axis, 3);
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int c = 0; c < 3; ++c) {
        const float a = m.at(axis, c) * l[c], b = m.at(axis, c) * h[c];
        out_lo += std::min(a, b);
        out_hi += std::max(a, b);
    }
}

// True only if the sphere lies wholly behind one plane. Near a corner of the view it may keep a
// sphere that can't be seen, which costs a draw but loses nothing.
bool sphere_outside(const Plane planes[6], Vec3 c, float r) {
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) return true;
    }
    return false;
}

}  // namespace

void GlRenderer::set_mesh_material(const Material& m) {
    const MeshProgram& p = *prog_;
    glUniform4f(p.color, m.colour.r, m.colour.g, m.colour.b, m.colour.a);
    glUniform3f(p.emission, m.emission.r, m.emission.g, m.emission.b);
    glUniform2f(p.flags, m.unlit ? 1.0f : 0.0f, m.double_sided ? 1.0f : 0.0f);
    const GLuint tex = gl_texture(m.texture);
    if (tex != bound_tex_) {
        glBindTexture(GL_TEXTURE_2D, tex);
        bound_tex_ = tex;
        ++stats_.texture_binds;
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

void GlRenderer::draw_chunks(const GpuMesh& g, const Mat4& m, const Material& material,
                             float fog_cull) {
    float scale = 0;
    for (int c = 0; c < 3; ++c) {
        scale = std::max(scale, Vec3{m.at(0, c), m.at(1, c), m.at(2, c)}.length());
    }
    bool prepared = false;
    for (const Chunk& chunk : g.chunks) {
        if (chunk.lods.empty() || chunk.lods[0].count == 0) continue;
        const Vec3 centre = m.transform_point(chunk.centre);
        const float radius = chunk.radius * scale;
        const float distance = (centre - cam_pos_).length();
        if (sphere_outside(planes_, centre, radius) || distance - radius > fog_cull ||
            under_sea(m, chunk)) {
            ++stats_.culled_items;
            continue;
        }
        size_t lod = 0;
        if (chunk.cell > 0) {
            // The sea: its nearest point decides.
            float px = chunk.cell * scale * pixels_per_unit_ / std::max(distance - radius, 1e-3f);
            while (px * 2.0f <= kSeaCellPixels && lod + 1 < chunk.lods.size()) {
                px *= 2.0f;
                ++lod;
            }
        } else if (chunk.lods.size() > 1) {
            // One level coarser each time the distance doubles past kLodReach chunk widths.
            const float reach = kLodReach * chunk.size * scale;
            float d = distance;
            while (d > reach && lod + 1 < chunk.lods.size()) {
                d *= 0.5f;
                ++lod;
            }
            // Nearer still where a coarser level would not show: seen from its nearest point.
            const float px_per_unit = scale * pixels_per_unit_ / std::max(distance - radius, 1e-3f);
            while (lod + 1 < chunk.lods.size() &&
                   chunk.lods[lod + 1].error * px_per_unit < kTerrainErrorPixels) {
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

bool GlRenderer::under_sea(const Mat4& m, const Chunk& chunk) const {
    if (!sea_cover_.on) return false;
    float lo, hi;
    box_span(m, chunk.lo, chunk.hi, 1, lo, hi);
    if (hi >= sea_cover_.below) return false;
    box_span(m, chunk.lo, chunk.hi, 0, lo, hi);
    if (lo < sea_cover_.x0 || hi > sea_cover_.x1) return false;
    box_span(m, chunk.lo, chunk.hi, 2, lo, hi);
    return lo >= sea_cover_.z0 && hi <= sea_cover_.z1;
}

void GlRenderer::draw_mesh_item(const DrawItem& item) {
    if (!item.mesh.valid() || item.mesh.id > meshes_.size()) return;
    const GpuMesh& g = meshes_[item.mesh.id - 1];
    if (!g.live) return;
    // Most things have no texture: their pixels skip the sampling (white would change nothing).
    prog_ = gl_texture(item.material.texture) == white_ ? &plain_prog_ : &mesh_prog_;
    use_program(prog_->id);
    // Props wholly past the fog's end are drawn in the fog's colour alone, a few pixels against
    // the fogged ground and sea around them: not drawn. The terrain is kept, its far ridges
    // outline the sky.
    const bool terrain = g.chunks.size() > 1 || (!g.chunks.empty() && g.chunks[0].lods.size() > 1);
    draw_chunks(g, item.model, item.material,
                terrain ? std::numeric_limits<float>::infinity() : fog_cull_);
}

void GlRenderer::draw_sky(const CameraView& cam) {
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    cull_state_ = 0;
    use_program(sky_prog_);
    glUniform4f(sky_top_, cam.sky_top.r, cam.sky_top.g, cam.sky_top.b, cam.sky_top.a);
    glUniform4f(sky_bottom_, cam.sky_bottom.r, cam.sky_bottom.g, cam.sky_bottom.b,
                cam.sky_bottom.a);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    glDepthMask(GL_TRUE);
}

void GlRenderer::draw_water(const Water& w) {
    const float size = std::max(w.size, 1.0f);
    const Mat4 model =
        Mat4::trs({w.centre.x, w.height, w.centre.y}, Quat::identity(), {size, 1, size});
    const float k = 2.0f * kPi / std::max(w.wave_length, 0.01f);
    prog_ = &water_prog_;
    use_program(water_prog_.id);
    glUniform4f(water_prog_.wave, 1.0f, w.wave_height, k, w.wave_speed);
    Material m;
    m.colour = w.colour;
    const bool blend = w.colour.a < 1.0f;
    if (blend) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    }
    // Not culled by the fog: the sea's far rim, blended over the sky, makes the horizon.
    draw_chunks(water_grid_, model, m, std::numeric_limits<float>::infinity());
    if (blend) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void GlRenderer::draw_scene(const SceneFrame& f) {
    if (!ready_ || width_ == 0 || height_ == 0) return;
    const CameraView& cam = f.camera;
    int tw = width_, th = height_;
    if (world_scale_ < 1.0f && !world_resolved_) {
        bind_world_target();
        tw = world_w_;
        th = world_h_;
    }
    const int vx = int(std::lround(cam.viewport.x * tw));
    const int vy = int(std::lround(cam.viewport.y * th));
    const int vw = int(std::lround(cam.viewport.width * tw));
    const int vh = int(std::lround(cam.viewport.height * th));
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cam.clear == ClearMode::Colour) {
        const Color c = cam.clear_colour;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear == ClearMode::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    const Mat4 view = Mat4::rotation(cam.rotation.inverse()) * Mat4::translation(-cam.position);
    const Mat4 proj = Mat4::perspective(cam.fov_y, float(vw) / float(vh), cam.near, cam.far);
    vp_ = proj * view;
    frustum_planes(vp_, planes_);
    cam_pos_ = cam.position;
    pixels_per_unit_ = float(vh) / (2.0f * std::tan(0.5f * cam.fov_y * kDeg2Rad));
    const Quat q = cam.rotation.normalized();
    cam_right_ = q * Vec3::right();
    cam_up_ = q * Vec3::up();
    const Vec3 forward = q * Vec3::forward();

    const Fog& fog = f.fog;
    const float fog_range = std::max(fog.end - fog.start, 1e-3f);
    const float fog_on = fog.enabled ? 1.0f : 0.0f;
    fog_cull_ =
        fog.enabled && fog.end > fog.start ? fog.end : std::numeric_limits<float>::infinity();

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    cull_state_ = 1;
    glActiveTexture(GL_TEXTURE0);
    bound_tex_ = 0;

    const Vec3 ld = f.light.direction.normalized();
    const float li = f.light.intensity;
    used_program_ = 0;
    for (const MeshProgram* mp : {&water_prog_, &mesh_prog_, &plain_prog_}) {
        const MeshProgram& p = *mp;
        use_program(p.id);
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

    // An opaque sea seen from above hides all that lies wholly under its troughs: not drawn.
    sea_cover_ = {};
    for (const Water& w : f.water) {
        const float half = std::max(w.size, 1.0f) * 0.5f;
        const float wave = std::fabs(w.wave_height);
        if (w.colour.a >= 1.0f && cam.position.y > w.height + wave) {
            sea_cover_ = {true,
                          w.height - wave,
                          w.centre.x - half,
                          w.centre.x + half,
                          w.centre.y - half,
                          w.centre.y + half};
        }
    }
    // Opaque things first, in the order given, then an opaque sea: the land in front of it
    // hides more of it than it would hide of the land.
    for (const DrawItem& item : f.items) {
        if (!item.material.transparent) draw_mesh_item(item);
    }
    for (const Water& w : f.water) {
        if (w.colour.a >= 1.0f) draw_water(w);
    }
    // The sky after them, on the far plane, so that only the pixels they left are shaded; a
    // see-through sea and the blended things still go over it.
    if (cam.clear == ClearMode::Colour && cam.sky_gradient) draw_sky(cam);
    for (const Water& w : f.water) {
        if (w.colour.a < 1.0f) draw_water(w);
    }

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
    use_program(bb_prog_.id);
    glUniformMatrix4fv(bb_prog_.vp, 1, GL_FALSE, vp_.m);
    glUniform3f(bb_prog_.cam, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(bb_prog_.fog, fog.start, 1.0f / fog_range, fog_on);
    glUniform3f(bb_prog_.fog_col, fog.colour.r, fog.colour.g, fog.colour.b);
    glUniform1i(bb_prog_.tex, 0);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    GLuint sprite_tex = 0;
    for (const Blended& b : blended) {
        if (b.sprite) {
            const GLuint t = gl_texture(b.sprite->texture);
            if (t != sprite_tex) flush_billboards(sprite_tex, false);
            sprite_tex = t;
            push_billboard(b.sprite->position, b.sprite->size, to_rgba8(b.sprite->colour));
            continue;
        }
        flush_billboards(sprite_tex, false);
        draw_mesh_item(*b.item);
    }
    flush_billboards(sprite_tex, false);

    draw_particles(f.particles);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace td::gl
