// What keeps a frame within a phone's budget without changing what the player sees: the world
// drawn at a smaller scale under a full-size UI, the sea costing the blocks in view, props past
// the fog left out, and warming up that leaves no trace. Needs a display, as the other render
// tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/Pixels.h"
#include "tests/support/SmallFrames.h"

namespace td {
namespace {

using testing::pixel;
using testing::Rgb;

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Pixels whose channels differ by more than `tolerance` in sum.
int differing(const Bitmap& a, const Bitmap& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = pixel(a, x, y), q = pixel(b, x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > tolerance;
        }
    }
    return n;
}

class DrawBudget : public testing::SmallFrames {
protected:
    void SetUp() override { open("draw budget test", kFontPath); }

    // Sky gradient, a green ground and a red box straight ahead.
    SceneFrame field() const {
        SceneFrame f;
        f.camera.position = {0, 2, -8};
        f.camera.sky_gradient = true;
        f.items.push_back({ground_, Mat4::identity(), unlit({0.2f, 0.6f, 0.2f, 1})});
        f.items.push_back({box_, Mat4::translation({0, 2, 0}), unlit(Color::red())});
        return f;
    }
};

TEST_F(DrawBudget, AWorldAtHalfScaleReadsBackFullSizeAlmostAlikeUnderASharpUi) {
    UiQuad panel;
    panel.rect = {100, 100, 41, 31};
    panel.colour = {1, 1, 0, 1};
    const std::vector<UiCommand> ui{panel};
    const Bitmap full = draw({field()}, ui);
    renderer_->set_world_scale(0.5f);
    const Bitmap half = draw({field()}, ui);
    renderer_->set_world_scale(1);
    ASSERT_EQ(half.width, kW);
    ASSERT_EQ(half.height, kH);
    testing::keep_shot(half, "world_half_scale");
    // The same picture, softer only along edges.
    EXPECT_LT(differing(full, half, 60), kW * kH / 30);
    EXPECT_TRUE(testing::within(pixel(half, kW / 2 + 10, kH / 2 + 10), Color::red(), 8));
    // The UI keeps whole pixels: its edges fall exactly where they do at full scale.
    for (int y = 95; y < 136; ++y) {
        for (int x = 95; x < 146; ++x) {
            const bool inside = x >= 100 && x < 141 && y >= 100 && y < 131;
            if (inside) {
                ASSERT_TRUE(testing::within(pixel(half, x, y), panel.colour, 1)) << x << "," << y;
            } else {
                ASSERT_FALSE(testing::within(pixel(half, x, y), panel.colour, 40)) << x << "," << y;
            }
        }
    }
}

// Each camera clears only its own viewport of the one scaled target; the scale is kept within
// its range.
TEST_F(DrawBudget, CamerasOfOneFrameShareTheScaledTarget) {
    struct Case {
        float asked, kept;
    };
    const Case cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f},
                          {0.3f, 0.3f}, {0.1f, 0.25f},
                          {4.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    SceneFrame left, right;
    left.camera.clear_colour = Color::blue();
    left.camera.viewport = {0, 0, 0.5f, 1};
    right.camera.clear_colour = Color::red();
    right.camera.viewport = {0.5f, 0, 0.5f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.asked);
        renderer_->set_world_scale(c.asked);
        EXPECT_FLOAT_EQ(renderer_->world_scale(), c.kept);
        const Bitmap img = draw({left, right});
        ASSERT_EQ(img.width, kW);
        EXPECT_TRUE(testing::within(pixel(img, 10, kH / 2), Color::blue(), 2));
        EXPECT_TRUE(testing::within(pixel(img, kW - 10, kH / 2), Color::red(), 2));
    }
    renderer_->set_world_scale(1);
}

// The sea is a grid of kWaterGrid squared cells; only the blocks in view are drawn, coarser where
// their cells are small on screen, and still without gaps.
TEST_F(DrawBudget, TheSeaCostsWhatItCoversAndLeavesNoGaps) {
    constexpr int kWholeGrid = 128 * 128 * 2;
    const Color sky{1, 0, 1, 1};
    Water sea;
    sea.size = 4000;
    sea.colour = {0.1f, 0.3f, 0.6f, 1};
    struct Case {
        const char* name;
        Vec3 position;
        Quat rotation;
        int most_triangles;
        int sea_rows;  // rows from the bottom that must be all sea
    };
    const Case cases[] = {
        // At the sea's edge looking out: a strip of it below the horizon.
        {"edge", {-1990, 5, 0}, Quat::from_euler(10, -90, 0), kWholeGrid / 10, 20},
        // High above, looking down on all of it: far cells are tiny, the blocks coarse.
        {"above", {0, 2500, 0}, Quat::from_euler(90, 0, 0), kWholeGrid / 2, kH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFrame f;
        f.camera.position = c.position;
        f.camera.rotation = c.rotation;
        f.camera.far = 6000;
        f.camera.clear_colour = sky;
        f.water.push_back(sea);
        const Bitmap img = draw({f});
        testing::keep_shot(img, std::string("sea_") + c.name);
        EXPECT_GT(renderer_->stats().triangles, 0);
        EXPECT_LT(renderer_->stats().triangles, c.most_triangles);
        int gaps = 0;
        for (int y = 0; y < c.sea_rows; ++y) {
            for (int x = 0; x < kW; ++x)
                gaps += testing::within(pixel(img, x, y), sky, 2);
        }
        EXPECT_EQ(gaps, 0);
    }
}

// What lies wholly under an opaque sea's troughs cannot show from above: it is not drawn. A
// see-through sea, a box across the surface and a camera under the water keep it.
TEST_F(DrawBudget, AnOpaqueSeaHidesWhatLiesWhollyUnderItsTroughs) {
    struct Case {
        const char* name;
        float sea_alpha;
        float box_y;     // the box reaches 1 above and below
        float camera_y;  // looking at the box from 20 away
        bool drawn;
    };
    // The sea is at 0 with waves 0.25 high.
    const Case cases[] = {
        {"under the troughs", 1.0f, -1.5f, 10, false},
        {"up to the surface", 1.0f, -1.0f, 10, true},
        {"under a see-through sea", 0.5f, -1.5f, 10, true},
        {"seen from under the water", 1.0f, -1.5f, -1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFrame f;
        f.camera.position = {0, c.camera_y, -20};
        f.camera.rotation = Quat::look_rotation(Vec3{0, c.box_y, 0} - f.camera.position);
        f.camera.clear_colour = {1, 0, 1, 1};
        Water sea;
        sea.size = 400;
        sea.wave_height = 0.25f;
        sea.colour = {0.1f, 0.3f, 0.6f, c.sea_alpha};
        f.water.push_back(sea);
        draw({f});
        const int sea_blocks_culled = renderer_->stats().culled_items;
        f.items.push_back({box_, Mat4::translation({0, c.box_y, 0}), unlit(Color::red())});
        draw({f});
        EXPECT_EQ(renderer_->stats().culled_items == sea_blocks_culled, c.drawn);
    }
}

// Past the fog's end a prop would be all fog colour: it is not drawn. The terrain is, since its
// far ridges outline the sky.
TEST_F(DrawBudget, FogLeavesOutPropsWhollyPastItsEndButNotTheTerrain) {
    const std::vector<float> hill(9 * 9, 10.0f);
    const MeshHandle terrain = renderer_->upload_height_field(hill, 9, 9, 1.0f);
    ASSERT_TRUE(terrain.valid());
    struct Case {
        const char* name;
        MeshHandle mesh;
        Vec3 centre;  // where the camera, at the origin, looks
        bool drawn;
    };
    // The box reaches sqrt(3) from its centre, the terrain (8 by 8, 10 high) 5.7; the fog ends
    // at 20.
    const Case cases[] = {
        {"prop well inside", box_, {0, 0, 10}, true},
        {"prop across the end", box_, {0, 0, 21}, true},
        {"prop wholly past the end", box_, {0, 0, 23}, false},
        {"terrain wholly past the end", terrain, {0, -12, 40}, true},
    };
    const Color clear{1, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFrame f;
        f.camera.clear_colour = clear;
        f.fog.enabled = true;
        f.fog.start = 5;
        f.fog.end = 20;
        f.fog.colour = {0.9f, 0.9f, 0.9f, 1};
        f.camera.rotation = Quat::look_rotation(c.centre);
        const Vec3 at = c.mesh == terrain ? c.centre - Vec3{4, 10, 4} : c.centre;
        f.items.push_back({c.mesh, Mat4::translation(at), unlit(Color::green())});
        const Bitmap img = draw({f});
        const Rgb centre = pixel(img, kW / 2, kH / 2);
        EXPECT_EQ(!testing::within(centre, clear, 2), c.drawn);
        EXPECT_EQ(renderer_->stats().culled_items == 0, c.drawn);
    }
}

// A UI image's wholly transparent texels are not filled: its quads are cut to the part that
// shows. Against the same image with a border of alpha 1 (which nothing cuts), no pixel may
// differ, whatever part of the image a quad shows and however it is drawn.
TEST_F(DrawBudget, UiImagesAreCutToTheirVisiblePartWithoutLosingAPixel) {
    // 64 by 64: a red ring with a white dot, around the centre, in a clear border 12 wide.
    auto image = [](uint8_t border_alpha) {
        Bitmap b;
        b.width = b.height = 64;
        b.rgba.assign(64 * 64 * 4, 0);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &b.rgba[(size_t(y) * 64 + x) * 4];
                const float d = std::hypot(x - 31.5f, y - 31.5f);
                if (d < 20) {
                    const bool dot = d < 4;
                    p[0] = 255, p[1] = dot ? 255 : 40, p[2] = dot ? 255 : 40, p[3] = 255;
                } else if (x < 12 || x >= 52 || y < 12 || y >= 52) {
                    p[3] = border_alpha;
                }
            }
        }
        return b;
    };
    const TextureHandle cut = renderer_->create_texture(image(0));
    const TextureHandle whole = renderer_->create_texture(image(1));
    struct Case {
        const char* name;
        Rect rect, uv{0, 0, 1, 1};
        FillMethod fill = FillMethod::None;
        float amount = 1;
        float rotation = 0;
    };
    const Case cases[] = {
        {"as it is", {40, 40, 64, 64}},
        {"enlarged", {20, 10, 200, 200}},
        {"shrunk, from a smaller mipmap", {100, 100, 16, 16}},
        {"mirrored", {40, 40, 128, 96}, {1, 0, -1, 1}},
        {"a corner of it", {40, 40, 100, 100}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"tiled", {10, 10, 300, 200}, {0, 0, 3, 2}},
        {"filled to 60 %", {40, 40, 128, 128}, {0, 0, 1, 1}, FillMethod::Horizontal, 0.6f},
        {"turned", {80, 40, 128, 128}, {0, 0, 1, 1}, FillMethod::None, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto quad = [&](TextureHandle t) {
            UiQuad q;
            q.texture = t;
            q.rect = c.rect;
            q.uv = c.uv;
            q.fill = c.fill;
            q.fill_amount = c.amount;
            q.rotation = c.rotation;
            q.pivot = c.rect.center();
            return std::vector<UiCommand>{q};
        };
        const Bitmap a = draw({}, quad(cut)), b = draw({}, quad(whole));
        EXPECT_EQ(differing(a, b, 3), 0);
    }
}

// Warming up and preparing text ahead change no pixel, between frames or within one.
TEST_F(DrawBudget, WarmingUpAndPreparingTextLeaveNoTrace) {
    UiText label;
    label.text = "Level 6";
    label.size = 22;
    label.rect = {20, 20, 200, 40};
    UiQuad quad;
    quad.rect = {200, 150, 60, 40};
    quad.colour = {0, 0, 1, 0.5f};
    const std::vector<UiCommand> ui{label, quad};
    const Bitmap plain = draw({field()}, ui);

    renderer_->warm_up();
    renderer_->prepare_ui(ui);
    renderer_->begin_frame(kW, kH, 0.0);
    renderer_->draw_scene(field());
    renderer_->warm_up();
    renderer_->draw_ui(ui);
    const Bitmap warmed = renderer_->read_pixels();
    renderer_->end_frame();
    EXPECT_EQ(renderer_->take_errors(), std::vector<std::string>{});
    EXPECT_EQ(differing(plain, warmed, 0), 0);

    // A font that does not load is reported once, whether prepared or drawn.
    UiText missing = label;
    missing.font = "/nonexistent/None.ttf";
    renderer_->prepare_ui({missing});
    const std::vector<std::string> errors = renderer_->take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/None.ttf"), std::string::npos);
    renderer_->begin_frame(kW, kH, 0.0);
    renderer_->draw_ui({missing});
    renderer_->end_frame();
    EXPECT_TRUE(renderer_->take_errors().empty());
}

}  // namespace
}  // namespace td
