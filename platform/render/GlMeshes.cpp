// Meshes on the GPU: vertex packing, terrain cut into chunks with levels of detail, and the
// buffers behind mesh handles.
#include <algorithm>
#include <cstddef>

#include "platform/render/GlInternal.h"

namespace td::gl {
namespace {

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
    c.lo = mn;
    c.hi = mx;
    c.radius = (mx - mn).length() * 0.5f;
    c.size = std::max(mx.x - mn.x, mx.z - mn.z);
    return c;
}

// The largest height difference between the full field and the triangles a coarser level
// lays over it, through the grid lines rs and cs (each quad split from its first corner to its
// opposite one, as the indices below).
float level_error(const MeshData& full, int cols, const std::vector<int>& rs,
                  const std::vector<int>& cs) {
    auto h = [&](int r, int c) { return full.positions[size_t(r) * cols + c].y; };
    float worst = 0;
    for (size_t i = 0; i + 1 < rs.size(); ++i) {
        for (size_t j = 0; j + 1 < cs.size(); ++j) {
            const int r0 = rs[i], r1 = rs[i + 1], c0 = cs[j], c1 = cs[j + 1];
            const float ha = h(r0, c0), hb = h(r0, c1), hc = h(r1, c0), hd = h(r1, c1);
            for (int r = r0; r <= r1; ++r) {
                for (int c = c0; c <= c1; ++c) {
                    const float v = float(r - r0) / float(r1 - r0);
                    const float u = float(c - c0) / float(c1 - c0);
                    const float coarse = u >= v ? ha + (hb - ha) * u + (hd - hb) * v
                                                : ha + (hc - ha) * v + (hd - hc) * u;
                    worst = std::max(worst, std::fabs(coarse - h(r, c)));
                }
            }
        }
    }
    return worst;
}

// Normals, uvs and colours may be shorter than positions or empty; the gaps are filled with an
// upward normal, a default uv and white. The index itself must be a valid position.
MeshVertex to_vertex(const MeshData& d, size_t i) {
    const Vec3 p = d.positions[i];
    const Vec3 n = i < d.normals.size() ? d.normals[i] : Vec3{0, 1, 0};
    const Vec2 uv = i < d.uvs.size() ? d.uvs[i] : Vec2{};
    const Color c = i < d.colours.size() ? d.colours[i] : Color::white();
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, to_rgba8(c)};
}

}  // namespace

CpuMesh pack_mesh(const MeshData& data) {
    CpuMesh m;
    const size_t n = data.positions.size();
    m.verts.reserve(n);
    for (size_t i = 0; i < n; ++i)
        m.verts.push_back(to_vertex(data, i));
    // Indices that point past the vertices would read garbage on the GPU: drop such triangles.
    m.indices.reserve(data.indices.size());
    // One or two indices left over at the end do not form a triangle and are ignored: seven
    // indices give two triangles.
    for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        if (data.indices[i] < n && data.indices[i + 1] < n && data.indices[i + 2] < n) {
            m.indices.insert(m.indices.end(), data.indices.begin() + long(i),
                             data.indices.begin() + long(i) + 3);
        }
    }
    // The check on n keeps n - 1 from wrapping around for an empty mesh, which still gets one
    // chunk, with an index count of 0.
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
                if (step > 1) range.error = level_error(full, cols, rs, cs);
                if (step == 1) {
                    const Chunk b = bounding_chunk(m.verts, base, base + h * w - 1);
                    chunk.centre = b.centre;
                    chunk.lo = b.lo;
                    chunk.hi = b.hi;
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

// A unit square grid for the sea, dense in the middle and coarse towards the fogged rim; the
// vertex shader moves it into waves. It is cut into blocks culled on their own, so that a sea
// seen at the edge of the view costs the few blocks that show, not the whole grid.
CpuMesh pack_water_grid() {
    constexpr int n = kWaterGrid, b = kWaterBlock;
    auto spread = [](int i) {
        const float u = float(i) / n * 2.0f - 1.0f;
        return 0.5f * u * std::fabs(u);
    };
    CpuMesh m;
    for (int r0 = 0; r0 < n; r0 += b) {
        for (int c0 = 0; c0 < n; c0 += b) {
            const GLuint base = GLuint(m.verts.size());
            for (int r = r0; r <= r0 + b; ++r) {
                for (int c = c0; c <= c0 + b; ++c)
                    m.verts.push_back(
                        {{spread(c), 0, spread(r)}, {0, 1, 0}, {0, 0}, {255, 255, 255, 255}});
            }
            Chunk chunk = bounding_chunk(m.verts, base, GLuint(m.verts.size() - 1));
            // Its widest cell (the one furthest out), to pick the detail by size on screen.
            for (int i = 0; i < b; ++i) {
                chunk.cell = std::max({chunk.cell, spread(c0 + i + 1) - spread(c0 + i),
                                       spread(r0 + i + 1) - spread(r0 + i)});
            }
            // Coarser levels take every step-th line of the same vertices.
            for (GLuint step = 1; step <= GLuint(b); step *= 2) {
                IndexRange range;
                range.first = GLsizei(m.indices.size());
                for (GLuint i = 0; i < GLuint(b); i += step) {
                    for (GLuint j = 0; j < GLuint(b); j += step) {
                        const GLuint a = base + i * (b + 1) + j, bb = a + step,
                                     c = a + step * (b + 1), d = c + step;
                        m.indices.insert(m.indices.end(), {a, d, bb, a, c, d});
                    }
                }
                range.count = GLsizei(m.indices.size()) - range.first;
                range.lo = base;
                range.hi = GLuint(m.verts.size() - 1);
                chunk.lods.push_back(range);
            }
            m.chunks.push_back(std::move(chunk));
        }
    }
    return m;
}

void GlRenderer::init_water_grid() {
    fill_mesh(water_grid_, pack_water_grid());
}

// Creates the GL objects on first use and afterwards refills the same ones, so a mesh can be
// updated without changing its handle. The attribute set-up mirrors the layout of MeshVertex and
// must change along with it.
void GlRenderer::fill_mesh(GpuMesh& g, const CpuMesh& m) {
    if (!g.live) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        g.live = true;
    }
    g.chunks = m.chunks;
    // Bound before the index buffer, because the vertex array records that binding and the
    // attribute pointers set below.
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
    // Normalised, so a colour byte of 255 arrives in the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, col));
    glBindVertexArray(0);
}

// Takes the first released slot before growing the table, so the id of a released mesh may later
// name a different one; callers have to drop old handles. Ids are the slot plus one, which is why
// every lookup subtracts one.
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

// Always repacks into a single chunk, so a height field updated this way loses its separate chunks
// and coarser levels. Unknown or released handles are ignored.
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
    // Resetting clears live, which frees the slot for store_mesh and turns a second release into a
    // no-op.
    g = GpuMesh{};
}

}  // namespace td::gl
