// What the scene drawer hands the renderer, and when: the 3D world left out under an opaque
// full-screen image, UI draws hidden under a later opaque one dropped, and a new scene's assets
// uploaded on its first frame, hidden ones too. A renderer that only records, so no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/SceneComponents.h"
#include "platform/render/SceneDrawer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "tests/support/DrawingWorld.h"
#include "tests/support/UiChild.h"

namespace td {
namespace {

constexpr int kW = 320, kH = 240;

using testing::ui_child;

// Counts uploads and keeps the last frame's scene and UI.
class RecordingRenderer : public Renderer {
public:
    int meshes = 0, textures = 0, warm_ups = 0, scenes_drawn = 0;
    std::vector<float> prepared_sizes;  // the label sizes asked to be baked ahead
    std::vector<UiCommand> ui;

    bool init(const RendererOptions&, std::string&) override { return true; }
    MeshHandle upload_mesh(const MeshData&) override {
        ++meshes;
        return {++next_};
    }
    MeshHandle upload_height_field(const std::vector<float>&, int, int, float,
                                   const TerrainColours&) override {
        ++meshes;
        return {++next_};
    }
    void update_mesh(MeshHandle, const MeshData&) override {}
    void release_mesh(MeshHandle) override {}
    TextureHandle load_texture(const std::string&, std::string&) override { return {++next_}; }
    TextureHandle create_texture(const Bitmap&, bool) override {
        ++textures;
        return {++next_};
    }
    void release_texture(TextureHandle) override {}
    Font* font(const std::string&, std::string& error) override {
        error = "no fonts here";
        return nullptr;
    }
    void begin_frame(int, int, double) override {
        scenes_drawn = 0;
        ui.clear();
    }
    void draw_scene(const SceneFrame&) override { ++scenes_drawn; }
    void draw_ui(const std::vector<UiCommand>& c) override { ui = c; }
    void end_frame() override {}
    Bitmap read_pixels() override { return {}; }
    void finish() override {}
    void set_world_scale(float s) override { scale_ = s; }
    float world_scale() const override { return scale_; }
    void warm_up() override { ++warm_ups; }
    void prepare_ui(const std::vector<UiCommand>& c) override {
        for (const UiCommand& u : c)
            if (const auto* t = std::get_if<UiText>(&u)) prepared_sizes.push_back(t->size);
    }
    FrameStats stats() const override { return {}; }
    std::vector<std::string> take_errors() override { return {}; }

private:
    uint32_t next_ = 0;
    float scale_ = 1;
};

std::shared_ptr<Texture> texture(uint8_t alpha_of_one_pixel) {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 4;
    t->rgba.assign(4 * 4 * 4, 255);
    t->rgba[7] = alpha_of_one_pixel;
    return t;
}

// A camera looking at a box, a canvas at the screen's resolution with a label and a small
// plain image under the panel a case sets up, and the drawer over a recording renderer.
struct Scene {
    testing::DrawingWorld w{TD_ASSETS_DIR, kW, kH};
    RecordingRenderer renderer;
    SceneDrawer drawer{renderer};
    Object* canvas = nullptr;

    Scene() {
        w.make("Camera").add_component<Camera>();
        Object& box = w.make("Box");
        box.set_position({0, 0, 5});
        box.add_component<MeshRenderer>();
        canvas = &w.make("Canvas");
        canvas->add_component<Canvas>().referenceResolution = {float(kW), float(kH)};
        ui_child(*canvas, "Label", {10, 10, 100, 20}).add_component<Text>().text = "SCORE";
        ui_child(*canvas, "Chip", {20, 20, 10, 10}).add_component<Image>();
    }
    Image& panel(Rect r) { return ui_child(*canvas, "Panel", r).add_component<Image>(); }
    void frame() {
        w.step();
        drawer.draw(w.runtime, kW, kH);
    }
    // Quads or texts on the screen.
    size_t count(const char* kind) const {
        size_t n = 0;
        for (const UiCommand& c : renderer.ui)
            n += std::string(kind) == (std::holds_alternative<UiText>(c) ? "text" : "quad");
        return n;
    }
};

TEST(DrawnOrNot, TheWorldIsLeftOutOnlyUnderAnOpaqueImageOverTheWholeScreen) {
    const Rect whole{0, 0, kW, kH};
    struct Case {
        const char* what;
        Rect rect;
        Color colour;
        std::shared_ptr<Texture> sprite;
        ImageFill fill;
        float rotation;
        bool world_drawn;
        size_t quads;  // the chip's and the panel's, less what is hidden
    } cases[] = {
        {"a plain opaque colour", whole, {0, 0, 0.2f, 1}, nullptr, ImageFill::Simple, 0, false, 1},
        {"larger than the screen",
         {-10, -10, kW + 20, kH + 20},
         Color::white(),
         nullptr,
         ImageFill::Simple,
         0,
         false,
         1},
        {"an opaque texture", whole, Color::white(), texture(255), ImageFill::Simple, 0, false, 1},
        {"a texture with one clear pixel", whole, Color::white(), texture(254), ImageFill::Simple,
         0, true, 2},
        {"blended colour", whole, {0, 0, 0, 0.95f}, nullptr, ImageFill::Simple, 0, true, 2},
        // Opaque and over the chip, but not over the screen: the chip goes, the world stays.
        {"short of the screen's top",
         {0, 0, kW, kH - 2},
         Color::white(),
         nullptr,
         ImageFill::Simple,
         0,
         true,
         1},
        {"a fill", whole, Color::white(), nullptr, ImageFill::Horizontal, 0, true, 2},
        {"turned", whole, Color::white(), nullptr, ImageFill::Simple, 10, true, 2},
    };
    for (const Case& c : cases) {
        Scene s;
        Image& img = s.panel(c.rect);
        img.color = c.colour;
        img.sprite = c.sprite;
        img.fillMethod = c.fill;
        img.fillAmount = 0.999f;
        img.object().set_euler({0, 0, c.rotation});
        s.frame();
        EXPECT_EQ(s.renderer.scenes_drawn, c.world_drawn ? 1 : 0) << c.what;
        EXPECT_EQ(s.drawer.ui_covers_screen(), !c.world_drawn) << c.what;
        // Under a cover nothing but the cover is drawn, not even a label.
        EXPECT_EQ(s.count("text") > 0, c.world_drawn) << c.what;
        EXPECT_EQ(s.count("quad"), c.quads) << c.what;
    }
}

TEST(DrawnOrNot, AHiddenOrLaterCoverChangesTheNextFrame) {
    Scene s;
    Image& cover = s.panel({0, 0, kW, kH});
    cover.color = Color::black();
    s.frame();
    EXPECT_EQ(s.renderer.scenes_drawn, 0);
    // The loading screen goes: the world is back at once.
    cover.object().set_active(false);
    s.frame();
    EXPECT_EQ(s.renderer.scenes_drawn, 1);
    // A label drawn over the cover still shows, and the world stays out.
    cover.object().set_active(true);
    ui_child(*s.canvas, "Title", {100, 100, 100, 20}).add_component<Text>().text = "LOADING";
    s.frame();
    EXPECT_EQ(s.renderer.scenes_drawn, 0);
    ASSERT_EQ(s.count("text"), 1u);
    EXPECT_EQ(std::get<UiText>(s.renderer.ui.back()).text, "LOADING");
}

TEST(DrawnOrNot, AQuadWhollyUnderASmallerOpaqueOneIsDropped) {
    Scene s;
    // An opaque card over the chip (20..30) and the label's left end; not over the screen.
    s.panel({15, 5, 40, 40}).color = Color::white();
    s.frame();
    EXPECT_EQ(s.renderer.scenes_drawn, 1);
    EXPECT_EQ(s.count("quad"), 1u);  // the chip is hidden
    EXPECT_EQ(s.count("text"), 1u);  // text may reach past its rectangle: kept
}

TEST(DrawnOrNot, ANewScenesFirstFrameUploadsWhatItMayDrawLater) {
    Scene s;
    // A load that keeps the objects, told to the modules as a real one is.
    s.w.runtime.scene_loader = [](Runtime&, const SceneRequest&) { return true; };

    // Hidden: a textured mesh, a panel with a sprite and a label of its own size.
    Object& later = s.w.make("Later");
    later.set_active(false);
    auto& m = later.add_component<MeshRenderer>();
    m.mesh = "sphere";
    Object& hud = ui_child(*s.canvas, "Hud", {0, 0, 50, 50});
    hud.set_active(false);
    hud.add_component<Image>().sprite = texture(0);
    auto& big = ui_child(hud, "Big", {0, 0, 50, 50}).add_component<Text>();
    big.text = "FUEL";
    big.fontSize = 40;

    s.frame();
    EXPECT_EQ(s.renderer.warm_ups, 1);
    EXPECT_EQ(s.renderer.textures, 1);  // the hidden sprite
    EXPECT_EQ(s.renderer.meshes, 2);    // the box and the hidden sphere
    // The labels' sizes (14 for the overlay, the label's and the hidden one's) are baked now.
    std::vector<float> warm = s.renderer.prepared_sizes;
    std::sort(warm.begin(), warm.end());
    EXPECT_EQ(warm, (std::vector<float>{14, 14, 40}));  // the label's font, the overlay's, 40

    // Showing them later uploads nothing and warms nothing.
    const int textures = s.renderer.textures, meshes = s.renderer.meshes;
    later.set_active(true);
    hud.set_active(true);
    s.frame();
    s.frame();
    EXPECT_EQ(s.renderer.textures, textures);
    EXPECT_EQ(s.renderer.meshes, meshes);
    EXPECT_EQ(s.renderer.warm_ups, 1);
    EXPECT_EQ(s.renderer.prepared_sizes.size(), 3u);

    // The next scene's first frame prepares again.
    ASSERT_TRUE(s.w.runtime.load_scene_now({"Box"}));
    s.frame();
    EXPECT_EQ(s.renderer.warm_ups, 2);
}

}  // namespace
}  // namespace td
