/*
 * Tests the mesh generators by their geometry rather than against stored vertex lists. Sizes come
 * from the extremes of the vertices, and facing from the cross product of two triangle edges, so
 * these checks depend on indices running in threes with consistent winding. Height fields are
 * judged by their vertex colours, positions and normals. The last test covers the flip from
 * top-left to lower-left screen coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/render/RenderTypes.h"

namespace td {
namespace {

// Starts inside out, so the first vertex replaces both corners. An empty mesh leaves lo above hi.
struct Bounds {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
};

Bounds bounds_of(const MeshData& m) {
    Bounds b;
    for (Vec3 p : m.positions) {
        b.lo = {std::fmin(b.lo.x, p.x), std::fmin(b.lo.y, p.y), std::fmin(b.lo.z, p.z)};
        b.hi = {std::fmax(b.hi.x, p.x), std::fmax(b.hi.y, p.y), std::fmax(b.hi.z, p.z)};
    }
    return b;
}

struct PrimitiveCase {
    std::string name;
    // A callable, so that each mesh is built inside the loop, under the trace that names its case.
    std::function<MeshData()> make;
    Vec3 size;  // expected bounding box, centred on the origin
};

// Every primitive is convex and centred, so each front face must point away from the middle,
// and culling of back faces must never eat a visible side.
TEST(Primitives, AreClosedOutwardFacingAndSized) {
    // Twelve segments divide by four, so a ring with one vertex on an axis reaches all four axis
    // directions and has its full width. With ten, a radius of 1 would span only about 1.902 on
    // the other axis.
    const PrimitiveCase cases[] = {
        {"box",
         [] {
             return make_box({2, 4, 6});
         },
         {2, 4, 6}},
        {"sphere", [] { return make_sphere(1.5f, 12); }, {3, 3, 3}},
        {"cylinder", [] { return make_cylinder(1, 3, 12); }, {2, 3, 2}},
        {"cone", [] { return make_cone(1, 2, 12); }, {2, 2, 2}},
        {"capsule", [] { return make_capsule(0.5f, 3, 12); }, {1, 3, 1}},
        {"wedge",
         [] {
             return make_wedge({2, 1, 4});
         },
         {2, 1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData m = c.make();
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.uvs.size(), m.positions.size());
        const Bounds b = bounds_of(m);
        EXPECT_NEAR(b.hi.x - b.lo.x, c.size.x, 1e-3f);
        EXPECT_NEAR(b.hi.y - b.lo.y, c.size.y, 1e-3f);
        EXPECT_NEAR(b.hi.z - b.lo.z, c.size.z, 1e-3f);
        // The mean of the vertices is strictly inside a convex solid.
        Vec3 mid;
        // Vertices repeated at shared edges shift this mean but cannot push it outside, since each
        // weight is positive.
        for (Vec3 p : m.positions)
            mid += p / float(m.positions.size());
        for (Vec3 n : m.normals)
            EXPECT_NEAR(n.length(), 1.0f, 1e-3f);
        double area = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i], m.positions.size());
            ASSERT_LT(m.indices[i + 1], m.positions.size());
            ASSERT_LT(m.indices[i + 2], m.positions.size());
            const Vec3 a = m.positions[m.indices[i]], bb = m.positions[m.indices[i + 1]],
                       cc = m.positions[m.indices[i + 2]];
            // The length is twice the triangle's area, hence the 0.5 below; the direction follows
            // the winding.
            const Vec3 face = cross(bb - a, cc - a);
            area += face.length() * 0.5;
            // A sliver this thin has no dependable direction, so only its area counts.
            if (face.length() < 1e-6f) continue;
            const Vec3 centroid = (a + bb + cc) / 3.0f;
            EXPECT_GT(dot(face, centroid - mid), 0.0f) << "triangle " << i / 3 << " faces inwards";
        }
        // Without this, a mesh made only of slivers would pass, as the facing check skips them
        // all.
        EXPECT_GT(area, 0.0);
    }
}

TEST(Primitives, PlaneFacesUpWithRequestedCells) {
    const MeshData m = make_plane(10, 20, 4);
    // Four cells a side need 5 x 5 shared vertices, and 16 cells of two triangles need 96 indices.
    EXPECT_EQ(m.positions.size(), 25u);
    EXPECT_EQ(m.indices.size(), 4u * 4u * 6u);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                   c = m.positions[m.indices[i + 2]];
        EXPECT_GT(cross(b - a, c - a).y, 0.0f);
    }
    const Bounds b = bounds_of(m);
    // The plane is centred: 10 wide gives x from -5, and 20 deep gives z up to 10.
    EXPECT_FLOAT_EQ(b.lo.x, -5);
    EXPECT_FLOAT_EQ(b.hi.z, 10);
}

TEST(HeightField, ColoursByHeightAndFacesUp) {
    // One column per band, over two rows.
    const std::vector<float> h = {0, 10, 40, 70, 0, 10, 40, 70};
    TerrainColours tc;
    const MeshData m = make_height_field(h, 4, 2, 5.0f, tc);
    ASSERT_EQ(m.positions.size(), 8u);
    ASSERT_EQ(m.colours.size(), 8u);
    const Color expected[4] = {tc.sand, tc.grass, tc.rock, tc.snow};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.colours[i].r, expected[i].r, 1e-5f) << "band " << i;
        EXPECT_NEAR(m.colours[i].g, expected[i].g, 1e-5f) << "band " << i;
        EXPECT_NEAR(m.colours[i].b, expected[i].b, 1e-5f) << "band " << i;
    }
    // Vertex 5 is row 1, column 1. With cells of 5 it lies at (5, 5), so the field starts at the
    // origin and is not centred.
    EXPECT_FLOAT_EQ(m.positions[5].x, 5.0f);
    EXPECT_FLOAT_EQ(m.positions[5].z, 5.0f);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                   c = m.positions[m.indices[i + 2]];
        EXPECT_GT(cross(b - a, c - a).y, 0.0f) << "triangle " << i / 3;
    }
}

TEST(HeightField, NormalsLeanAwayFromTheSlope) {
    // Rising along +x: the normal tips towards -x and stays unit length.
    std::vector<float> h;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            h.push_back(float(col) * 2.0f);
    }
    const MeshData m = make_height_field(h, 3, 3, 2.0f);
    // The middle vertex of the 3 x 3 grid has neighbours on both sides. The ground rises 2 per
    // cell of 2, a slope of 45 degrees, so the normal is (-1, 1, 0) / sqrt(2).
    const Vec3 n = m.normals[4];
    EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(n.z, 0.0f, 1e-5f);
}

TEST(HeightField, WrongSizeGivesEmptyMesh) {
    EXPECT_TRUE(make_height_field({1, 2, 3}, 2, 2, 1.0f).positions.empty());
    // Two heights do fit one column by two rows, but a single column encloses no cell.
    EXPECT_TRUE(make_height_field({1, 2}, 1, 2, 1.0f).positions.empty());
}

TEST(Overlay, TopLeftRectsBecomeLowerLeft) {
    // The new y is that of the lower edge: 200 - 20 - 40 = 140. A point has no height to subtract.
    EXPECT_EQ(top_left_to_screen(Rect{10, 20, 30, 40}, 200), (Rect{10, 140, 30, 40}));
    EXPECT_EQ(top_left_to_screen(Vec2{5, 0}, 100), (Vec2{5, 100}));
}

}  // namespace
}  // namespace td
