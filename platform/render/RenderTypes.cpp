/*
 * Builds the primitive meshes and the terrain mesh as plain vertex and index lists. The solids are
 * put together from polygons, discs and rings of vertices that carry their outward normals, and
 * orient_by_normals runs last to fix the winding, so it needs the normals complete. Round shapes
 * go through add_rings, which takes a profile from top to bottom. The terrain computes its normals
 * from neighbouring heights and sets its winding itself.
 */
#include "platform/render/RenderTypes.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace td {
namespace {

// Appends to the three lists together so that they stay parallel, and returns the new vertex's
// index.
uint32_t add_vertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return uint32_t(m.positions.size() - 1);
}

void add_triangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Generators only need to get the normals right: every triangle is then turned so that its
// winding agrees with them, which keeps the face-culling rule in one place.
void orient_by_normals(MeshData& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const Vec3 face = cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        const Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // Swapping two corners reverses the winding. A triangle without area gives 0 and is left
        // as it is.
        if (dot(face, n) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// A flat convex polygon with one normal, fanned from its first point.
void add_polygon(MeshData& m, std::initializer_list<Vec3> points, std::initializer_list<Vec2> uvs,
                 Vec3 normal) {
    const uint32_t first = uint32_t(m.positions.size());
    auto uv = uvs.begin();
    for (Vec3 p : points)
        add_vertex(m, p, normal, uv != uvs.end() ? *uv++ : Vec2{});
    // Four points give the triangles (0, 1, 2) and (0, 2, 3), counted from first.
    for (uint32_t i = 1; i + 1 < points.size(); ++i)
        add_triangle(m, first, first + i, first + i + 1);
}

// Quads between consecutive rings of a surface of revolution about y. Each ring is
// (radius, y, normal's radial part, normal's y part).
struct Ring {
    // v is the texture coordinate shared by the whole ring. nr and ny need not have unit length,
    // since add_rings normalizes them.
    float radius, y, nr, ny, v;
};

void add_rings(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const uint32_t first = uint32_t(m.positions.size());
    for (const Ring& r : rings) {
        // The first vertex of the ring is repeated at the end, so that u can reach 1 there instead
        // of jumping back to 0. That is why stride is segments + 1: with 8 segments the next ring
        // starts 9 further on.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * float(s) / float(segments);
            const float c = std::cos(a), sn = std::sin(a);
            add_vertex(m, {r.radius * c, r.y, r.radius * sn},
                       Vec3{r.nr * c, r.ny, r.nr * sn}.normalized(),
                       {float(s) / float(segments), r.v});
        }
    }
    const uint32_t stride = uint32_t(segments + 1);
    for (uint32_t i = 0; i + 1 < rings.size(); ++i) {
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            // a and b lie on one ring, c and d below them on the next. On a ring of radius 0 its
            // two points coincide, so the triangle that uses both would have no area and is left
            // out.
            const uint32_t a = first + i * stride + s, b = a + 1, c = a + stride, d = c + 1;
            const bool top_pole = rings[i].radius <= 0.0f;
            const bool bottom_pole = rings[i + 1].radius <= 0.0f;
            if (!top_pole) add_triangle(m, a, b, d);
            if (!bottom_pole) add_triangle(m, a, d, c);
        }
    }
}

// The disc has vertices of its own, even where its rim meets a side, because the flat normal there
// differs from the side's.
void add_disc(MeshData& m, float radius, float y, float ny, int segments) {
    const uint32_t centre = add_vertex(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * float(s) / float(segments);
        add_vertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0},
                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s)
        add_triangle(m, centre, centre + 1 + s, centre + 2 + s);
}

// A solid about y from radius `bottom` at -height/2 to `top` at +height/2: its side, whose
// normal is `side` (radial part, y part), then the top cap where asked and the bottom one.
MeshData make_frustum(float bottom, float top, float height, Vec2 side, bool top_cap,
                      int segments) {
    MeshData m;
    // Fewer than three segments would enclose no volume.
    const int seg = std::max(3, segments);
    const float h = height * 0.5f;
    add_rings(m, {{top, h, side.x, side.y, 1}, {bottom, -h, side.x, side.y, 0}}, seg);
    if (top_cap) add_disc(m, top, h, 1, seg);
    add_disc(m, bottom, -h, -1, seg);
    orient_by_normals(m);
    return m;
}

}  // namespace

// Each face gets its own four vertices, 24 in all, so the normals stay flat and the edges hard.
MeshData make_box(Vec3 size) {
    MeshData m;
    const Vec3 h = size * 0.5f;
    // Each face: outward normal, and the axes that run right and up across it.
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        // Scaling by the half size gives the face's centre and half extents: for size (2, 4, 6)
        // the +x face has c = (1, 0, 0), u = (0, 0, 3) and v = (0, 2, 0).
        const Vec3 c = scale(f.n, h), u = scale(f.u, h), v = scale(f.v, h);
        add_polygon(m, {c - u - v, c + u - v, c + u + v, c - u + v},
                    {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, f.n);
    }
    orient_by_normals(m);
    return m;
}

// Vertices are shared between cells and stored row by row, n + 1 to a row: 2 divisions make 9
// vertices and 8 triangles.
MeshData make_plane(float width, float depth, int divisions) {
    MeshData m;
    const int n = std::max(1, divisions);
    for (int row = 0; row <= n; ++row) {
        for (int col = 0; col <= n; ++col) {
            const float u = float(col) / float(n), v = float(row) / float(n);
            add_vertex(m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    }
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            const uint32_t a = uint32_t(row * (n + 1) + col), b = a + 1, c = a + n + 1, d = c + 1;
            add_triangle(m, a, b, d);
            add_triangle(m, a, d, c);
        }
    }
    orient_by_normals(m);
    return m;
}

MeshData make_sphere(float radius, int segments) {
    MeshData m;
    const int seg = std::max(3, segments);
    const int stacks = std::max(2, seg / 2);
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        const float t = kPi * float(i) / float(stacks);
        // The poles are set to exactly 0, because the rounded sine of pi need not be, and
        // add_rings recognises a pole by its radius.
        const float r = (i == 0 || i == stacks) ? 0.0f : std::sin(t);
        rings.push_back(
            {radius * r, radius * std::cos(t), r, std::cos(t), 1.0f - float(i) / stacks});
    }
    add_rings(m, rings, seg);
    orient_by_normals(m);
    return m;
}

MeshData make_cylinder(float radius, float height, int segments) {
    return make_frustum(radius, radius, height, {1, 0}, true, segments);
}

// With radius 3 and height 4 the side normal is (4, 3), normalized to (0.8, 0.6), which is at
// right angles to the slope from (3, 0) to (0, 4).
MeshData make_cone(float radius, float height, int segments) {
    // The side normal leans up by the slope; the tip ring has radius 0, one vertex per segment.
    return make_frustum(radius, 0, height, {height, radius}, false, segments);
}

MeshData make_capsule(float radius, float height, int segments) {
    MeshData m;
    const int seg = std::max(4, segments);
    const int half = std::max(2, seg / 4);  // rings per cap
    // Half the length of the straight part: radius 0.5 and height 2 give 0.5. A height below twice
    // the radius gives 0, and the result is a sphere.
    const float c = std::max(0.0f, height * 0.5f - radius);
    const float total = std::max(height, 2.0f * radius);
    std::vector<Ring> rings;
    for (int i = 0; i <= 2 * half; ++i) {
        const float t = 0.5f * kPi * float(i) / float(half);  // 0 at the top pole
        const float r = (i == 0 || i == 2 * half) ? 0.0f : std::sin(t);
        // The cap is computed around the origin; ring then shifts it up or down by c and derives v
        // from the final height, so the texture runs evenly in y from 0 at the bottom to 1 at the
        // top.
        const float y = radius * std::cos(t);
        auto ring = [&](float offset) {
            const float py = y + offset;
            rings.push_back({radius * r, py, r, std::cos(t), 0.5f + py / total});
        };
        if (i < half) {
            ring(c);
        } else if (i == half) {
            ring(c);  // the equator twice: the straight part runs between these two
            ring(-c);
        } else {
            ring(-c);
        }
    }
    add_rings(m, rings, seg);
    orient_by_normals(m);
    return m;
}

MeshData make_wedge(Vec3 size) {
    MeshData m;
    const Vec3 h = size * 0.5f;
    const Vec3 bbl{-h.x, -h.y, -h.z}, bbr{h.x, -h.y, -h.z}, btl{-h.x, h.y, -h.z},
        btr{h.x, h.y, -h.z}, fbl{-h.x, -h.y, h.z}, fbr{h.x, -h.y, h.z};
    add_polygon(m, {bbl, bbr, fbr, fbl}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, -1, 0});
    add_polygon(m, {bbl, bbr, btr, btl}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0, -1});
    // The ramp drops by size.y over size.z, so (0, size.z, size.y) is perpendicular to it: height
    // 3 and depth 4 give (0, 0.8, 0.6).
    add_polygon(m, {btl, btr, fbr, fbl}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                Vec3{0, size.z, size.y}.normalized());
    add_polygon(m, {bbl, btl, fbl}, {{0, 0}, {0, 1}, {1, 0}}, {-1, 0, 0});
    add_polygon(m, {bbr, btr, fbr}, {{0, 0}, {0, 1}, {1, 0}}, {1, 0, 0});
    orient_by_normals(m);
    return m;
}

MeshData make_height_field(const std::vector<float>& heights, int cols, int rows, float cell_size,
                           const TerrainColours& tc) {
    MeshData m;
    if (cols < 2 || rows < 2 || heights.size() != size_t(cols) * size_t(rows)) return m;
    // Clamping lets the slope at the border ask for a neighbour outside the grid and get the edge
    // sample.
    auto h = [&](int col, int row) {
        col = std::clamp(col, 0, cols - 1);
        row = std::clamp(row, 0, rows - 1);
        return heights[size_t(row) * cols + col];
    };
    // Each band's weight rises over `blend` units around its lower threshold.
    auto colour_at = [&](float y) {
        // The lower limit keeps a blend of 0 from dividing by zero and gives a nearly hard edge
        // instead.
        const float b = std::max(tc.blend, 1e-3f);
        // For an edge at 30 and a blend of 1.5 the weight is 0 up to 29.25, 0.5 at 30 and 1 from
        // 30.75. The bands are applied from low to high, so a higher one covers those before it.
        auto step = [&](float edge) { return clamp01((y - edge) / b + 0.5f); };
        Color c = lerp(tc.sand, tc.grass, step(tc.sand_below));
        c = lerp(c, tc.rock, step(tc.rock_above));
        return lerp(c, tc.snow, step(tc.snow_above));
    };
    const size_t count = size_t(cols) * rows;
    m.positions.reserve(count);
    m.normals.reserve(count);
    m.uvs.reserve(count);
    m.colours.reserve(count);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const float y = h(col, row);
            // The slope is taken across both neighbours. Ground rising by 1 per unit along x gives
            // the normal (-1, 1, 0) before normalizing, which leans back down the slope.
            const float dx = (h(col + 1, row) - h(col - 1, row)) / (cell_size * 2.0f);
            const float dz = (h(col, row + 1) - h(col, row - 1)) / (cell_size * 2.0f);
            m.positions.push_back({col * cell_size, y, row * cell_size});
            m.normals.push_back(Vec3{-dx, 1, -dz}.normalized());
            m.uvs.push_back({float(col) / (cols - 1), float(row) / (rows - 1)});
            m.colours.push_back(colour_at(y));
        }
    }
    m.indices.reserve(size_t(cols - 1) * (rows - 1) * 6);
    for (int row = 0; row + 1 < rows; ++row) {
        for (int col = 0; col + 1 < cols; ++col) {
            const uint32_t a = uint32_t(row * cols + col), b = a + 1, c = a + cols, d = c + 1;
            // Fixed winding (up is out): on steep ground a vertex normal can lean away from
            // its face, so orient_by_normals would guess wrong there.
            add_triangle(m, a, d, b);
            add_triangle(m, a, c, d);
        }
    }
    return m;
}

}  // namespace td
