// The airplanes' shadows as shipped: each is the airplane's outline from above with a soft
// edge, facing up, not a dark rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/MeshAsset.h"

namespace td {
namespace {

const std::filesystem::path kAssets = TD_ASSETS_DIR;

std::string read(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The shadow meshes of every airplane of the prefab: {with wings spread, folded}.
struct Shadows {
    std::string plane, spread, folded;
};

std::vector<Shadows> shipped_shadows() {
    const nlohmann::json j = nlohmann::json::parse(read(kAssets / "prefabs/Airplanes.json"));
    std::vector<Shadows> out;
    for (const auto& plane : j["root"]["children"]) {
        for (const auto& c : plane.value("children", nlohmann::json::array())) {
            if (c.value("name", "") != "Shadows") continue;
            Shadows s{plane["name"], "", ""};
            for (const auto& shadow : c["children"]) {
                const std::string mesh = shadow["components"][0]["mesh"];
                (shadow["name"] == "ShadowWithWings" ? s.spread : s.folded) = mesh;
            }
            out.push_back(s);
        }
    }
    return out;
}

struct Cover {
    MeshData m;
    float darkest = 0;
    // The box of the vertices at least half as dark as the darkest.
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;

    explicit Cover(const std::string& rel) {
        std::string error;
        auto asset = parse_mesh(read(kAssets / rel), error);
        EXPECT_TRUE(asset) << rel << ": " << error;
        if (!asset) return;
        m = asset->data;
        for (const Color& c : m.colours)
            darkest = std::max(darkest, c.a);
        for (size_t i = 0; i < m.positions.size(); ++i) {
            if (m.colours[i].a < darkest / 2) continue;
            x0 = std::min(x0, m.positions[i].x), x1 = std::max(x1, m.positions[i].x);
            z0 = std::min(z0, m.positions[i].z), z1 = std::max(z1, m.positions[i].z);
        }
    }
    // The alpha of the vertex nearest to (x, z); 0 off the mesh.
    float at(float x, float z) const {
        float best = 1e9f, a = 0;
        for (size_t i = 0; i < m.positions.size(); ++i) {
            const float d = std::hypot(m.positions[i].x - x, m.positions[i].z - z);
            if (d < best) best = d, a = m.colours[i].a;
        }
        return best < 0.2f ? a : 0;
    }
};

TEST(AirplaneShadow, IsTheOutlineFromAboveWithASoftEdge) {
    const auto all = shipped_shadows();
    ASSERT_FALSE(all.empty());
    for (const Shadows& s : all) {
        SCOPED_TRACE(s.plane);
        ASSERT_FALSE(s.spread.empty());
        ASSERT_FALSE(s.folded.empty());
        const Cover spread(s.spread), folded(s.folded);
        for (const Cover* c : {&spread, &folded}) {
            ASSERT_EQ(c->m.colours.size(), c->m.positions.size());
            // Seen from above, and a shade: the ground shows through.
            for (const Vec3& n : c->m.normals)
                ASSERT_GT(n.y, 0.99f);
            EXPECT_GT(c->darkest, 0.25f);
            EXPECT_LT(c->darkest, 0.6f);
            // Soft: from the middle out past the side the alpha steps down, not off.
            int between = 0;
            for (float x = 0; x < c->x1 + 2; x += 0.25f) {
                const float a = c->at(x, (c->z0 + c->z1) / 2);
                between += a > 0.05f * c->darkest && a < 0.9f * c->darkest;
            }
            EXPECT_GE(between, 2) << "a hard edge";
        }
        // An airplane, not a box: beyond the wings, fore and aft, the corners stay light.
        EXPECT_LT(spread.at(spread.x0, spread.z0), spread.darkest / 2);
        EXPECT_LT(spread.at(spread.x1, spread.z1), spread.darkest / 2);
        // Folded, the wings cast a much narrower shadow than spread.
        EXPECT_LT(folded.x1 - folded.x0, 0.75f * (spread.x1 - spread.x0));
    }
}

}  // namespace
}  // namespace td
