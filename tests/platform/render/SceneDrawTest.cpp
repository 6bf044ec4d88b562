// The scene drawer end to end: scene files and objects built in code go through the drawing
// components, the UI module and the GL renderer into a hidden window's frame. Needs a display
// (run under xvfb-run); without one the tests are skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/physics/HeightFieldCollider.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneComponents.h"
#include "platform/render/SceneDrawer.h"
#include "platform/render/Window.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "tests/support/DrawingWorld.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/Pixels.h"
#include "tests/support/UiChild.h"

namespace td {
namespace {

constexpr int kW = 320, kH = 240;

using testing::pixel;
using testing::Rgb;
using testing::ui_child;

bool near(Rgb a, Color c, int tol = 8) {
    return testing::within(a, c, tol);
}
bool same(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A runtime with the drawing and UI parts, on an assets folder of the test's choosing.
struct World : testing::DrawingWorld {
    explicit World(const std::string& root) : DrawingWorld(root, kW, kH) {}
};

class SceneDraw : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::has_display()) GTEST_SKIP() << "no display; run under xvfb-run";
        std::string error;
        window_ = testing::open_hidden_window(kW, kH, error);
        if (!window_) GTEST_SKIP() << "no OpenGL window: " << error;
        renderer_ = testing::offscreen_renderer(
            error, std::string(TD_ASSETS_DIR) + "/fonts/DejaVuSans.ttf");
        ASSERT_TRUE(renderer_) << error;
        drawer_ = std::make_unique<SceneDrawer>(*renderer_);
    }

    Bitmap shot(World& w, const std::string& name) {
        drawer_->draw(w.runtime, kW, kH);
        Bitmap img = renderer_->read_pixels();
        renderer_->end_frame();
        testing::keep_shot(img, name);
        for (auto& l : w.log.lines())
            ADD_FAILURE() << "log: " << l.text;
        return img;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SceneDrawer> drawer_;
};

std::unique_ptr<World> box_scene() {
    auto w = std::make_unique<World>(std::string(TD_TEST_DATA_DIR) + "/render");
    BuiltScene b = build_scene_file(w->runtime, "scenes/Box.json");
    for (auto& e : b.errors)
        ADD_FAILURE() << e;
    w->runtime.add_roots(std::move(b.roots));
    w->step();
    return w;
}

constexpr Color kSky{0.2f, 0.4f, 0.8f, 1}, kGround{0.2f, 0.6f, 0.2f, 1}, kRed{0.9f, 0.1f, 0.1f, 1},
    kYellow{0.95f, 0.85f, 0.1f, 1};

// Mean column of the pixels of a colour, or -1 when there are none.
float mean_x(const Bitmap& img, Color c) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (near(pixel(img, x, y), c)) sum += x, ++n;
    return n ? float(sum / n) : -1.0f;
}

TEST_F(SceneDraw, SceneFileShowsSkyGroundAndTheBoxAhead) {
    auto w = box_scene();
    const Bitmap img = shot(*w, "scene_box");
    EXPECT_TRUE(near(pixel(img, 4, kH - 4), kSky));
    EXPECT_TRUE(near(pixel(img, kW - 4, kH - 4), kSky));
    EXPECT_TRUE(near(pixel(img, 4, 3), kGround));
    EXPECT_TRUE(near(pixel(img, kW / 2, 3), kGround));
    EXPECT_TRUE(near(pixel(img, kW / 2, kH / 2), kRed));
    // Hiding the box shows what stands behind it; hiding that too, the sky at the horizon.
    w->runtime.find_path("/RedBox")->set_active(false);
    w->step();
    EXPECT_TRUE(near(pixel(shot(*w, "scene_no_box"), kW / 2, kH / 2), kYellow));
    w->runtime.find_path("/Tower")->set_active(false);
    w->step();
    const Rgb centre = pixel(shot(*w, "scene_empty"), kW / 2, kH / 2 + 2);
    EXPECT_TRUE(near(centre, kSky));
}

TEST_F(SceneDraw, TheEnabledCameraWithTheHighestDepthDrawsAndTheLastEnabledWinsATie) {
    auto w = box_scene();
    auto* main = w->runtime.find_path("/MainCamera")->get_component<Camera>();
    auto* side = w->runtime.find_path("/SideCamera")->get_component<Camera>();
    // Seen from the front the tower stands behind the box, in the middle.
    const float front = mean_x(shot(*w, "camera_main"), kYellow);
    EXPECT_NEAR(front, kW / 2.0f, 4.0f);

    side->set_enabled(true);  // same depth, enabled last: it draws
    w->step();
    const float from_side = mean_x(shot(*w, "camera_side"), kYellow);
    ASSERT_GE(from_side, 0);
    EXPECT_LT(from_side, kW / 2.0f - 40);  // the tower is off to the left

    main->depth = 1;  // a higher depth beats the later one
    EXPECT_NEAR(mean_x(shot(*w, "camera_depth"), kYellow), front, 1.0f);
    main->set_enabled(false);
    EXPECT_NEAR(mean_x(shot(*w, "camera_side_again"), kYellow), from_side, 1.0f);
    side->set_enabled(false);  // no camera: the scene is black, nothing fails
    const Bitmap none = shot(*w, "camera_none");
    EXPECT_TRUE(near(pixel(none, kW / 2, kH / 2), Color::black()));
}

// Blended items of equal depth, the first light and the particles keep the tree's order, also
// once an object moved to a parent made before it.
TEST_F(SceneDraw, OrderThatShowsFollowsTheTreeNotTheOrderOfAttachment) {
    auto w = box_scene();
    Object& first = w->make("First");
    Object& later = w->make("Later");
    auto blended = [&](Object& o, float red) {
        auto& m = o.add_component<MeshRenderer>();
        m.mesh = "box";
        m.transparent = true;
        m.color = {red, 0, 0, 0.5f};
        return &m;
    };
    blended(later, 0.2f);
    later.add_component<Light>();
    later.set_local_euler({0, 90, 0});
    Object& moved = w->make("Moved");
    blended(moved, 0.4f);
    moved.add_component<Light>();
    moved.set_local_euler({40, 0, 0});
    moved.set_parent(&first, false);  // attached last, now drawn before Later
    blended(first, 0.1f);             // on the parent: before its child
    w->step();

    SceneFrame f;
    ASSERT_TRUE(drawer_->build_scene(w->runtime, f));
    std::vector<float> reds;
    for (const DrawItem& item : f.items)
        if (item.material.transparent) reds.push_back(item.material.colour.r);
    EXPECT_EQ(reds, (std::vector<float>{0.1f, 0.4f, 0.2f}));
    // With the scene's own light (first in the tree) off, the moved one lights the scene.
    w->runtime.find_path("/Settings")->get_component<Light>()->set_enabled(false);
    ASSERT_TRUE(drawer_->build_scene(w->runtime, f));
    EXPECT_GT(dot(f.light.direction, moved.forward()), 0.999f);
    EXPECT_LT(dot(f.light.direction, later.forward()), 0.9f);
}

// A canvas at the screen's own resolution, so reference units are pixels.
Object& canvas(World& w) {
    Object& c = w.make("Canvas");
    auto& cv = c.add_component<Canvas>();
    cv.referenceResolution = {float(kW), float(kH)};
    return c;
}

TEST_F(SceneDraw, TextLabelsDrawInkOnlyWhereTheyStand) {
    World w(TD_ASSETS_DIR);
    Object& c = canvas(w);
    auto& label = ui_child(c, "Label", {40, 120, 200, 60}).add_component<Text>();
    label.text = "GEAR DOWN, FLAPS FULL";  // wider than the label: wraps onto two lines
    label.fontSize = 20;
    label.color = Color::white();
    label.alignment = TextAnchor::MiddleCenter;
    w.step();
    const Bitmap img = shot(w, "ui_text");
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgb p = pixel(img, x, y);
            if (p.r < 128) continue;
            (Rect{40, 120, 200, 60}.contains({float(x), float(y)}) ? inside : outside)++;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(SceneDraw, RadialFillOfAHalfColoursHalfTheRing) {
    World w(TD_ASSETS_DIR);
    Object& c = canvas(w);
    auto& ring = ui_child(c, "Ring", {80, 40, 160, 160}).add_component<Image>();
    std::string err;
    ring.sprite = w.assets.get<Texture>("textures/ring.png", &err);
    ASSERT_TRUE(ring.sprite) << err;
    ring.color = {1, 0.5f, 0, 1};
    ring.fillMethod = ImageFill::Radial360;
    w.step();
    const Bitmap full = shot(w, "ui_ring_full");
    ring.set_fill_amount(0.5f);  // from the bottom, clockwise: the left half
    w.step();
    const Bitmap half = shot(w, "ui_ring_half");
    const Rgb background = pixel(full, 2, 2);
    int left = 0, left_lit = 0, right = 0, right_lit = 0;
    for (int y = 40; y < 200; ++y)
        for (int x = 80; x < 240; ++x) {
            if (std::abs(x - 160) < 3 || same(pixel(full, x, y), background)) continue;
            const bool lit = !same(pixel(half, x, y), background);
            if (x < 160)
                ++left, left_lit += lit;
            else
                ++right, right_lit += lit;
        }
    ASSERT_GT(left, 100);
    EXPECT_GT(left_lit, left * 95 / 100);
    EXPECT_LT(right_lit, right * 5 / 100);
}

TEST_F(SceneDraw, OverlayCommandsAndScreenImagesDrawOverTheCanvas) {
    World w(TD_ASSETS_DIR);
    Object& c = canvas(w);
    ui_child(c, "Panel", {0, 0, float(kW), float(kH)}).add_component<Image>().color = Color::blue();
    auto& stick = w.make("Stick").add_component<ScreenImage>();
    stick.pixelInset = {20, 20, 40, 40};
    stick.color = {0.5f, 0, 0, 0.5f};  // the classic tint: 0.5 is full colour and opaque
    struct Boxer : Component {
        void overlay(Overlay& o) override {
            o.color = Color::green();
            o.texture({200, 10, 50, 30}, tex);  // top-left coordinates
        }
        std::shared_ptr<Texture> tex;
    };
    auto& boxer = w.make("Boxer").add_component<Boxer>();
    boxer.tex = std::make_shared<Texture>();
    boxer.tex->width = boxer.tex->height = 1;
    boxer.tex->rgba = {255, 255, 255, 255};
    w.step();
    const Bitmap img = shot(w, "ui_layers");
    EXPECT_TRUE(near(pixel(img, 40, 40), Color::red()));
    EXPECT_TRUE(near(pixel(img, 225, kH - 25), Color::green()));
    EXPECT_TRUE(near(pixel(img, kW / 2, kH / 2), Color::blue()));
}

TEST_F(SceneDraw, ParticlesBurstWhenShownAndDieAfterTheirLifetime) {
    World w(TD_ASSETS_DIR);
    Object& cam = w.make("Camera");
    cam.set_position({0, 0, -10});
    cam.add_component<Camera>().useSkyGradient = false;
    Object& boom = w.make("Boom");
    boom.set_active(false);
    auto& e = boom.add_component<ParticleEmitter>();
    e.rate = 0;
    e.burst = 30;
    e.lifetime = 0.5f;
    e.speed = 3;
    e.spread = 180;
    e.colorStart = e.colorEnd = {1, 0.5f, 0, 1};
    w.step();
    EXPECT_TRUE(e.particles().empty());
    boom.set_active(true);
    w.step();
    EXPECT_EQ(e.particles().size(), 30u);
    EXPECT_GE(mean_x(shot(w, "particles"), {1, 0.5f, 0, 1}), 0);
    w.step(40);
    EXPECT_TRUE(e.particles().empty());
    // Shown again, it bursts again.
    boom.set_active(false);
    boom.set_active(true);
    w.step();
    EXPECT_EQ(e.particles().size(), 30u);
}

// Seen from above: land on the left half of a height field, the sea over the sunken right half.
TEST_F(SceneDraw, TerrainStandsOutOfTheSeaFromItsFileOrItsCollider) {
    std::vector<float> heights;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            heights.push_back(col < 8 ? 10.0f : -5.0f);
    auto check = [&](World& w, const char* name) {
        Object& cam = w.make("Camera");
        cam.set_position({75, 200, 75});
        cam.set_euler({90, 0, 0});
        cam.add_component<Camera>();
        auto& sea = w.make("Sea").add_component<WaterRenderer>();
        sea.color = {0.1f, 0.35f, 0.55f, 1};
        w.make("Settings").add_component<RenderSettings>().fogEnabled = false;
        w.step();
        const Bitmap img = shot(w, name);
        const Rgb land = pixel(img, kW / 4, kH / 2), water = pixel(img, kW * 3 / 4, kH / 2);
        EXPECT_GT(land.g, land.r + 20) << name;
        EXPECT_GT(land.g, land.b + 20) << name;
        EXPECT_GT(water.b, water.r + 40) << name;
    };
    {
        World w(TD_ASSETS_DIR);
        auto field = std::make_shared<HeightField>();
        field->cols = field->rows = 16;
        field->cell = 1;
        field->heights = heights;
        auto& t = w.make("Terrain").add_component<TerrainRenderer>();
        t.heightField = field;
        t.cellSize = 10;
        check(w, "terrain_file");
    }
    {
        World w(TD_ASSETS_DIR);
        Object& o = w.make("Terrain");
        o.add_component<HeightFieldCollider>().set_heights(heights, 16, 16, 10);
        o.add_component<TerrainRenderer>();
        check(w, "terrain_collider");
    }
}

TEST_F(SceneDraw, BadMeshAndTextureNamesAreReportedOnceWithTheObject) {
    World w(TD_ASSETS_DIR);
    Object& cam = w.make("Camera");
    cam.add_component<Camera>();
    Object& o = w.make("Ship");
    auto& m = o.add_component<MeshRenderer>();
    m.mesh = "meshes/missing.json";
    m.texture = "textures/missing.png";
    w.step();
    for (int i = 0; i < 3; ++i) {
        drawer_->draw(w.runtime, kW, kH);
        renderer_->end_frame();
    }
    std::vector<std::string> errors;
    for (auto& l : w.log.lines())
        errors.push_back(l.text);
    ASSERT_EQ(errors.size(), 1u);  // the mesh fails, so nothing asks for the texture
    EXPECT_NE(errors[0].find("/Ship: MeshRenderer.mesh: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("meshes/missing.json"), std::string::npos) << errors[0];
}

TEST(CameraMath, ScreenPointsAndRaysAgree) {
    World w(TD_ASSETS_DIR);
    Object& o = w.make("Camera");
    o.set_position({5, 2, -10});
    o.set_euler({0, 90, 0});  // looking along +x
    auto& cam = o.add_component<Camera>();
    const Vec3 ahead = cam.world_to_screen_point({25, 2, -10}, kW, kH);
    EXPECT_NEAR(ahead.x, kW / 2.0f, 0.01f);
    EXPECT_NEAR(ahead.y, kH / 2.0f, 0.01f);
    EXPECT_NEAR(ahead.z, 20, 1e-3f);
    // Up on the screen is up in the world; right is the camera's right (-z here).
    EXPECT_GT(cam.world_to_screen_point({25, 5, -10}, kW, kH).y, kH / 2.0f);
    EXPECT_GT(cam.world_to_screen_point({25, 2, -15}, kW, kH).x, kW / 2.0f);
    EXPECT_LT(cam.world_to_screen_point({-5, 2, -10}, kW, kH).z, 0);  // behind
    for (Vec2 p : {Vec2{10, 10}, Vec2{300, 50}, Vec2{160, 120}}) {
        Vec3 origin, dir;
        cam.screen_point_to_ray(p, kW, kH, origin, dir);
        const Vec3 back = cam.world_to_screen_point(origin + dir * 50, kW, kH);
        EXPECT_NEAR(back.x, p.x, 0.05f);
        EXPECT_NEAR(back.y, p.y, 0.05f);
    }
}

}  // namespace
}  // namespace td
