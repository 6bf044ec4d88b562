// Screenshots of small frames drawn by the GL renderer in a hidden window. Needs a display
// (make test runs these under xvfb-run); without one they are skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/math/Mathf.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/Pixels.h"
#include "tests/support/SmallFrames.h"

namespace td {
namespace {

// An absolute path outside the assets folder: the text tests below need this font installed on the
// machine that runs them.
const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using testing::pixel;
using testing::Rgb;

bool near(Rgb a, Color c, int tolerance = 6) {
    return testing::within(a, c, tolerance);
}

// Stands for "nothing was drawn here" over a black background, so a shape under test must have at
// least one channel of 8 or more.
bool dark(Rgb a) {
    return a.r < 8 && a.g < 8 && a.b < 8;
}

// SmallFrames supplies the window, the renderer, the box and ground meshes and draw(), which
// returns the finished frame as a bitmap. Most tests build a SceneFrame or a list of UI commands,
// draw it and sample a few pixels whose place follows from the geometry. SetUp names no font, so a
// text drawn with this renderer names its own.
class GlRenderer : public testing::SmallFrames {
protected:
    void SetUp() override { open("render test"); }

    // Sky gradient, a green ground and a red box straight ahead of the camera.
    SceneFrame field() {
        SceneFrame f;
        // The camera and the red box share x 0 and height 2, so the box covers the centre pixel
        // that many tests sample, and the horizon lies at mid-height.
        f.camera.position = {0, 2, -8};
        f.camera.sky_gradient = true;
        f.camera.sky_top = {0.1f, 0.2f, 0.8f, 1};
        f.camera.sky_bottom = {0.6f, 0.8f, 1.0f, 1};
        // Unlit, so a pixel can be compared with the material's own colour without working out any
        // light.
        f.items.push_back({ground_, Mat4::identity(), unlit(kGround)});
        f.items.push_back({box_, Mat4::translation({0, 2, 0}), unlit(Color::red())});
        return f;
    }

    static constexpr Color kGround{0.2f, 0.6f, 0.2f, 1};
};

TEST_F(GlRenderer, SkyGroundAndBoxLandWhereTheCameraLooks) {
    SceneFrame f = field();
    // +x is to the right of a camera looking along +z: a blue box there shows on the right.
    f.items.push_back({box_, Mat4::translation({5, 2, 0}), unlit(Color::blue())});
    const Bitmap img = draw({f});
    testing::keep_shot(img, "field");
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    // Pixel rows count from the bottom: kH - 1 is the top of the sky and 0 the nearest ground.
    EXPECT_TRUE(near(pixel(img, 5, kH - 1), f.camera.sky_top, 8));
    EXPECT_TRUE(near(pixel(img, kW - 5, kH - 1), f.camera.sky_top, 8));
    EXPECT_TRUE(near(pixel(img, 5, 0), kGround));
    EXPECT_TRUE(near(pixel(img, kW / 2, 2), kGround));
    EXPECT_TRUE(near(pixel(img, kW / 2, kH / 2), Color::red()));
    EXPECT_TRUE(near(pixel(img, kW - 30, kH / 2), Color::blue()));
    // The mirrored spot must stay free of blue, or x would be flipped and the check on the right
    // alone could miss it.
    EXPECT_FALSE(near(pixel(img, 30, kH / 2), Color::blue()));
    // Between the horizon and the top the sky grows bluer upwards.
    const Rgb low = pixel(img, 5, kH / 2 + 10), high = pixel(img, 5, kH - 20);
    // Red falls from 0.6 at sky_bottom to 0.1 at sky_top, so a lower red value means closer to the
    // top colour.
    EXPECT_GT(low.r, high.r);
}

TEST_F(GlRenderer, LightingShadesFacesByTheirTurnToTheLight) {
    SceneFrame f;
    f.camera.position = {0, 3, -6};
    f.camera.rotation = Quat::from_euler(25, 0, 0);
    f.camera.clear_colour = Color::black();
    f.ambient = {0.1f, 0.1f, 0.1f, 1};
    f.light.direction = {0, -1, 0};  // straight down: the top lit, the front only ambient
    Material grey;
    grey.colour = {0.8f, 0.8f, 0.8f, 1};
    f.items.push_back({box_, Mat4::identity(), grey});
    const Bitmap img = draw({f});
    testing::keep_shot(img, "lit");
    // Walk up the centre column: the front face first, then the top.
    Rgb front{0, 0, 0}, top{0, 0, 0};
    bool seen_front = false;
    for (int y = 0; y < kH; ++y) {
        const Rgb p = pixel(img, kW / 2, y);
        // Skips the black background. The front face, at about 20 of 255, is still above the limit
        // of dark().
        if (dark(p)) continue;
        if (!seen_front) {
            front = p;
            seen_front = true;
        }
        // Overwritten at each lit pixel, so after the loop it holds the highest one, which is on
        // the top face because the camera looks down on the box.
        top = p;
    }
    ASSERT_TRUE(seen_front);
    // Grey 0.8 times ambient 0.1 gives 0.08, about 20 of 255. The top adds the full light: 0.8 *
    // (0.1 + 1) = 0.88, about 224.
    EXPECT_NEAR(front.r, 0.08 * 255, 6);  // ambient only
    EXPECT_NEAR(top.r, 0.88 * 255, 6);    // ambient + full light
}

TEST_F(GlRenderer, FogFadesFarThingsToTheFogColour) {
    SceneFrame f = field();
    f.camera.sky_gradient = false;
    f.fog.enabled = true;
    f.fog.colour = {0.9f, 0.9f, 0.9f, 1};
    f.fog.start = 1;
    // The end must not come much nearer: the box's centre is 8 away and its corners reach 1.73
    // from it, so with an end below about 6.27 it would be wholly past the fog and left out, and
    // the centre would show the clear colour instead.
    f.fog.end = 7;  // the box's front, 7 and more away, is deep in fog; its back is past the end
    const Bitmap img = draw({f});
    EXPECT_TRUE(near(pixel(img, kW / 2, kH / 2), f.fog.colour));
}

TEST_F(GlRenderer, TwoCameraViewsGiveDifferentImages) {
    SceneFrame a = field();
    SceneFrame b = field();
    b.camera.position = {6, 5, -6};
    // look_rotation takes a direction, hence target minus position. Aiming at the box's centre is
    // what keeps the middle pixel red in the second view.
    b.camera.rotation = Quat::look_rotation(Vec3{0, 2, 0} - b.camera.position);
    const Bitmap ia = draw({a});
    const Bitmap ib = draw({b});
    testing::keep_shot(ib, "field_side");
    int differ = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgb p = pixel(ia, x, y), q = pixel(ib, x, y);
            // The three channel differences are summed, and the threshold of 30 keeps small shade
            // changes from counting as a different picture.
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++differ;
        }
    }
    EXPECT_GT(differ, kW * kH / 10);
    // The side view still looks at the box.
    EXPECT_TRUE(near(pixel(ib, kW / 2, kH / 2), Color::red(), 10));
}

TEST_F(GlRenderer, TransparentItemsBlendOverOpaqueOnesWhateverTheOrder) {
    SceneFrame f;
    f.camera.position = {0, 0, -8};
    f.camera.clear_colour = Color::black();
    Material glass = unlit({1, 0, 0, 0.5f});
    glass.transparent = true;
    // Listed first and nearer: must still be drawn after the green box behind it.
    f.items.push_back({box_, Mat4::identity(), glass});
    // Scaled to 3 in x and y so that it fills the view behind the glass, although it stands
    // further off.
    f.items.push_back(
        {box_, Mat4::trs({0, 0, 5}, Quat::identity(), {3, 3, 1}), unlit(Color::green())});
    const Bitmap img = draw({f});
    // Half red over full green gives 0.5, 0.5, 0. Drawn in the listed order, the opaque box would
    // either paint over the glass or be hidden by it, and neither gives this mix.
    EXPECT_TRUE(near(pixel(img, kW / 2, kH / 2), {0.5f, 0.5f, 0, 1}, 8));
}

TEST_F(GlRenderer, ViewportLimitsACameraToItsPartOfTheFrame) {
    SceneFrame f = field();
    f.camera.sky_gradient = false;
    f.camera.clear_colour = Color::blue();
    // Fractions of the frame as x, y, width, height: the right half. Its centre is at kW * 3 / 4,
    // which is where the box must appear.
    f.camera.viewport = {0.5f, 0, 0.5f, 1};
    const Bitmap img = draw({f});
    // Sampled near the top, where this camera's blue would show if its clear spilled over into the
    // left half.
    EXPECT_TRUE(dark(pixel(img, kW / 4, kH - 5)));
    EXPECT_TRUE(near(pixel(img, kW * 3 / 4, kH - 5), Color::blue()));
    EXPECT_TRUE(near(pixel(img, kW * 3 / 4, kH / 2), Color::red()));
}

TEST_F(GlRenderer, SpritesFaceTheCamera) {
    SceneFrame f;
    f.camera.position = {0, 0, -10};
    f.camera.rotation = Quat::from_euler(0, 30, 0);
    f.camera.clear_colour = Color::black();
    // The point 10 units along the view direction, so the sprite is centred in the image whatever
    // the camera's turn.
    const Vec3 ahead = f.camera.rotation * Vec3{0, 0, 10} + f.camera.position;
    f.sprites.push_back({ahead, {2, 2}, Color::green(), {}});
    const Bitmap img = draw({f});
    // A 2-unit quad 10 away at 60 degrees fov covers about 2 / (2 * 10 * tan 30) of the height.
    const int expect_px = int(kH * 2.0f / (20.0f * std::tan(30.0f * kDeg2Rad)));
    int run = 0;
    for (int x = 0; x < kW; ++x)
        run += near(pixel(img, x, kH / 2), Color::green()) ? 1 : 0;
    // A quad left facing along the world's z axis would be seen 30 degrees off and come out
    // narrower, by about cos 30 = 0.87, so the width tells whether it turned to the camera.
    EXPECT_NEAR(run, expect_px, 3);
}

// The chunked terrain must look like the full mesh up close, and from further off, with its
// mixed levels of detail, still cover the ground without gaps at a fraction of the triangles.
TEST_F(GlRenderer, HeightFieldChunksMatchUpCloseAndLeaveNoGapsFarOff) {
    // 129 samples a side make 128 cells of 4 units, a field 512 wide, so the camera at 256, 256
    // hangs over its middle.
    constexpr int n = 129;
    constexpr float cell = 4;
    std::vector<float> h;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // Row by row, with the column changing fastest. The two waves add up to at most 24
            // either way, well below the lower camera at 100.
            h.push_back(20 * std::sin(c * 0.21f) * std::cos(r * 0.17f) +
                        4 * std::sin(r * 0.37f + c * 0.29f));
        }
    }
    // The same heights as one plain mesh serve as the reference for both the picture and the
    // triangle count.
    const MeshHandle full = renderer_->upload_mesh(make_height_field(h, n, n, cell));
    const MeshHandle chunked = renderer_->upload_height_field(h, n, n, cell);
    ASSERT_TRUE(chunked.valid());
    for (const float height : {100.0f, 300.0f}) {
        SCOPED_TRACE(::testing::Message() << "camera height " << height);
        SceneFrame f;
        f.camera.position = {256, height, 256};
        f.camera.rotation = Quat::from_euler(90, 0, 0);  // straight down
        f.camera.clear_colour = {1, 0, 1, 1};
        // The default material is lit, so wrong slopes show up as different shades, which an unlit
        // colour would hide.
        f.items.push_back({full, Mat4::identity(), {}});
        const Bitmap a = draw({f});
        // Taken before the next draw, whose counts would replace these.
        const int full_triangles = renderer_->stats().triangles;
        f.items[0].mesh = chunked;
        const Bitmap b = draw({f});
        const int chunked_triangles = renderer_->stats().triangles;
        int gaps = 0, differ = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const Rgb p = pixel(a, x, y), q = pixel(b, x, y);
                // The clear colour is magenta, unlike any shade of the ground, so a pixel of it is
                // a hole between chunks.
                if (near(q, f.camera.clear_colour, 2)) ++gaps;
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40) ++differ;
            }
        }
        EXPECT_EQ(gaps, 0);
        // Close up the two pictures must agree on all but 1 % of the pixels. Far off the coarser
        // chunks may look different, so only the gaps and the saving in triangles are checked
        // there.
        if (height < 200) {
            EXPECT_LT(differ, kW * kH / 100);
        } else {
            testing::keep_shot(b, "terrain_far");
            EXPECT_LT(chunked_triangles, full_triangles / 2);
        }
    }
}

TEST_F(GlRenderer, WaterCoversTheSeaAndMovesWithTime) {
    SceneFrame f;
    f.camera.position = {0, 6, 0};
    // Pitched 20 degrees down with a 60 degree view, the horizon lies tan 20 / tan 30 = 0.63 of
    // the half height above the middle. The lower half is therefore below it, and the top rows are
    // above it.
    f.camera.rotation = Quat::from_euler(20, 0, 0);
    f.camera.clear_colour = Color::black();
    Water w;
    w.colour = {0.1f, 0.3f, 0.6f, 1};
    w.wave_height = 1.0f;
    w.wave_length = 8.0f;
    f.water.push_back(w);
    // Frames are driven by hand here because the time passed to begin_frame is the one thing that
    // differs between the two. Pixels are read before end_frame.
    renderer_->begin_frame(kW, kH, 0.0);
    renderer_->draw_scene(f);
    const Bitmap a = renderer_->read_pixels();
    renderer_->end_frame();
    renderer_->begin_frame(kW, kH, 1.3);
    renderer_->draw_scene(f);
    const Bitmap b = renderer_->read_pixels();
    renderer_->end_frame();
    const Rgb sea = pixel(a, kW / 2, 10);
    EXPECT_GT(sea.b, sea.r + 40);
    EXPECT_TRUE(dark(pixel(a, kW / 2, kH - 3)));  // above the horizon: no water
    // Counted in the lower half only, where the sea is. More than 2 % of the whole frame's pixels
    // must change their blue by more than 4.
    int moved = 0;
    for (int y = 0; y < kH / 2; ++y) {
        for (int x = 0; x < kW; ++x)
            moved += std::abs(pixel(a, x, y).b - pixel(b, x, y).b) > 4;
    }
    EXPECT_GT(moved, kW * kH / 50);
}

TEST_F(GlRenderer, ParticlesDrawOneQuadEachWithTheirColour) {
    SceneFrame f;
    f.camera.position = {0, 0, -10};
    f.camera.clear_colour = Color::black();
    ParticleItem p;
    p.positions = {{-3, 0, 0}, {0, 0, 0}, {3, 0, 0}};
    // One size for three positions: a list shorter than the positions serves the remaining
    // particles too.
    p.sizes = {1};
    p.colours = {Color::red(), Color::green()};  // the third takes the last colour
    // Added to a black background, each colour comes out unchanged.
    p.additive = true;
    f.particles.push_back(p);
    const Bitmap img = draw({f});
    const int px = int(kH * 3.0f / (20.0f * std::tan(30.0f * kDeg2Rad)));  // 3 units off centre
    EXPECT_TRUE(near(pixel(img, kW / 2 - px, kH / 2), Color::red()));
    EXPECT_TRUE(near(pixel(img, kW / 2, kH / 2), Color::green()));
    EXPECT_TRUE(near(pixel(img, kW / 2 + px, kH / 2), Color::green()));
    // Halfway between two particles, 1.5 units from each, there must be a gap: separate quads, not
    // one strip.
    EXPECT_TRUE(dark(pixel(img, kW / 2 - px / 2, kH / 2)));
}

TEST_F(GlRenderer, UnnamedFontsUseTheDefault) {
    std::string error;
    // A renderer of its own, since the default font is set at init and the fixture's was opened
    // without one. The text below leaves its font unset on purpose.
    auto r = make_gl_renderer();
    RendererOptions ro;
    ro.offscreen = true;
    ro.default_font = kFontPath;
    ASSERT_TRUE(r->init(ro, error)) << error;
    UiText t;
    t.text = "Menu";
    t.size = 20;
    t.rect = {10, 10, 100, 40};
    r->begin_frame(kW, kH, 0);
    r->draw_ui({t});
    const Bitmap img = r->read_pixels();
    r->end_frame();
    // An empty list shows that the default font loaded; the ink count below shows that it was also
    // used to draw.
    EXPECT_TRUE(r->take_errors().empty());
    int ink = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 110; ++x)
            ink += !dark(pixel(img, x, y));
    }
    EXPECT_GT(ink, 50);
}

TEST_F(GlRenderer, WindowReportsItsDrawableSize) {
    int w = 0, h = 0;
    window_->drawable_size(w, h);
    EXPECT_GE(w, kW);  // more on a high-DPI screen
    EXPECT_GE(h, kH);
    std::vector<WindowEvent> events;
    window_->poll(events);  // nothing has happened; must not crash or invent input
    // Other events, such as those of a window just opened, are allowed. Only key and mouse presses
    // that nobody made are a failure.
    for (const WindowEvent& e : events) {
        EXPECT_NE(e.type, WindowEventType::KeyDown);
        EXPECT_NE(e.type, WindowEventType::MouseDown);
    }
}

TEST_F(GlRenderer, TextPutsInkInsideItsRectOnly) {
    UiText t;
    t.text = "Touchdown 123";
    t.font = kFontPath;
    t.size = 24;
    t.rect = {60, 100, 200, 40};
    t.halign = HAlign::Centre;
    t.valign = VAlign::Middle;
    const Bitmap img = draw({}, {t});
    testing::keep_shot(img, "text");
    int inside = 0, far_away = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (dark(pixel(img, x, y))) continue;
            const bool in = x >= 60 && x < 260 && y >= 100 && y < 140;
            // The rectangle grown by 8 pixels on each side. Ink in that margin counts neither as
            // inside nor as far away, which leaves room for glyphs that overhang a little.
            const bool near_rect = x >= 52 && x < 268 && y >= 92 && y < 148;
            if (in) ++inside;
            if (!near_rect) ++far_away;
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(far_away, 0);
}

TEST_F(GlRenderer, AMissingFontIsReportedOnce) {
    UiText t;
    t.text = "Hi";
    t.font = "/nonexistent/font.ttf";
    t.rect = {0, 0, 100, 100};
    renderer_->begin_frame(kW, kH, 0);
    // Twice in one frame and once more in the next: three uses of the missing font, with the
    // errors taken only at the end, must leave a single report.
    renderer_->draw_ui({t, t});
    renderer_->end_frame();
    renderer_->begin_frame(kW, kH, 0);
    renderer_->draw_ui({t});
    renderer_->end_frame();
    const auto errors = renderer_->take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/font.ttf"), std::string::npos);
}

struct RadialCase {
    float amount;
    FillOrigin origin;
    bool clockwise;
};

// Where, measured in turns from the origin in the fill's direction, a screen angle lies.
float turns_from_origin(float angle, const RadialCase& c) {
    // Angles run counter-clockwise from +x with y up, so this is the bottom. Default and Bottom
    // both keep it.
    float start = -0.5f * kPi;
    if (c.origin == FillOrigin::Right) start = 0;
    if (c.origin == FillOrigin::Top) start = 0.5f * kPi;
    if (c.origin == FillOrigin::Left) start = kPi;
    float d = (c.clockwise ? start - angle : angle - start) / (2 * kPi);
    // Wraps into 0 to 1. With origin Top, counter-clockwise, angle 0 gives -0.25 and becomes 0.75,
    // which is past a fill of 0.25, so that point must be dark.
    d -= std::floor(d);
    return d;
}

TEST_F(GlRenderer, RadialFillColoursTheRightPartOfARing) {
    const RadialCase cases[] = {{0.5f, FillOrigin::Default, true},
                                {0.25f, FillOrigin::Top, false},
                                {0.75f, FillOrigin::Right, true},
                                {0.5f, FillOrigin::Left, false},
                                {0.1f, FillOrigin::Bottom, true}};
    for (const RadialCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "amount " << c.amount << " origin " << int(c.origin)
                                          << " clockwise " << c.clockwise);
        UiQuad q;
        q.rect = {110, 70, 100, 100};
        q.colour = Color::white();
        q.fill = FillMethod::Radial;
        q.fill_amount = c.amount;
        q.fill_origin = c.origin;
        q.clockwise = c.clockwise;
        const Bitmap img = draw({}, {q});
        int filled = 0;
        constexpr int kSamples = 144;
        for (int i = 0; i < kSamples; ++i) {
            // The half step keeps samples off the axes, where the fills start. 144 samples are 2.5
            // degrees apart.
            const float a = (float(i) + 0.5f) / kSamples * 2 * kPi;
            // A circle of radius 40 about 160, 120, the centre of the quad, whose half side is 50:
            // every sample lies inside it.
            const int x = int(160 + 40 * std::cos(a)), y = int(120 + 40 * std::sin(a));
            const bool lit = !dark(pixel(img, x, y));
            filled += lit ? 1 : 0;
            // The margin of 0.02 turns used below is 7.2 degrees, about 5 pixels at this radius,
            // enough to absorb rounding to whole pixels at the sweep's edges.
            const float d = turns_from_origin(a, c);
            // Away from the two edges of the sweep the answer must be exact.
            if (d > 0.02f && d < c.amount - 0.02f) {
                EXPECT_TRUE(lit) << "angle sample " << i;
            } else if (d > c.amount + 0.02f && d < 0.98f) {
                EXPECT_FALSE(lit) << "angle sample " << i;
            }
        }
        // Samples near the edges count here too, so the tolerance of 0.03 allows about 4 of the
        // 144 to fall on the wrong side.
        EXPECT_NEAR(float(filled) / kSamples, c.amount, 0.03f);
    }
}

TEST_F(GlRenderer, LinearFillsAndRotationMoveTheQuad) {
    UiQuad q;
    q.rect = {100, 100, 100, 40};
    q.fill = FillMethod::Horizontal;
    q.fill_amount = 0.25f;
    // A quarter of 100 pixels from the right edge fills x from 175 to 200: 160 is dark and 190
    // lit.
    q.fill_origin = FillOrigin::Right;
    Bitmap img = draw({}, {q});
    EXPECT_TRUE(dark(pixel(img, 160, 120)));
    EXPECT_FALSE(dark(pixel(img, 190, 120)));

    q.fill = FillMethod::Vertical;
    // Half of the height of 40 from the bottom fills y from 100 to 120, between the two samples at
    // 105 and 135.
    q.fill_amount = 0.5f;
    q.fill_origin = FillOrigin::Default;  // from the bottom
    img = draw({}, {q});
    EXPECT_FALSE(dark(pixel(img, 150, 105)));
    EXPECT_TRUE(dark(pixel(img, 150, 135)));

    // A wide bar turned a quarter about its centre stands upright.
    q.fill = FillMethod::None;
    // About the centre 150, 120 the bar now spans x 130 to 170 and y 70 to 170. The first sample
    // lies only in the turned bar, the second only in the unturned one.
    q.rotation = 90;
    q.pivot = q.rect.center();
    img = draw({}, {q});
    EXPECT_FALSE(dark(pixel(img, 150, 165)));
    EXPECT_TRUE(dark(pixel(img, 105, 120)));
}

TEST_F(GlRenderer, TexturesKeepTheirImageTheRightWayUp) {
    // Rows top down: red, green over blue, white.
    Bitmap tex;
    tex.width = 2;
    tex.height = 2;
    tex.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    UiQuad q;
    q.rect = {100, 100, 80, 80};
    q.texture = renderer_->create_texture(tex, false);
    ASSERT_TRUE(q.texture.valid());
    const Bitmap img = draw({}, {q});
    // UI y grows upwards, so the image's first row belongs at the larger y. Samples sit 10 pixels
    // in from the corners, away from the middle where neighbouring texels could blend.
    EXPECT_TRUE(near(pixel(img, 110, 170), Color::red()));
    EXPECT_TRUE(near(pixel(img, 170, 170), Color::green()));
    EXPECT_TRUE(near(pixel(img, 110, 110), Color::blue()));
    EXPECT_TRUE(near(pixel(img, 170, 110), Color::white()));
}

TEST_F(GlRenderer, ReleasedAndUnknownHandlesDrawNothingAndDoNotCrash) {
    SceneFrame f;
    f.camera.clear_colour = Color::black();
    f.camera.position = {0, 0, -5};
    const MeshHandle gone = renderer_->upload_mesh(make_box());
    // The item below keeps the handle after its mesh is gone, as a scene may for a frame; drawing
    // must skip it.
    renderer_->release_mesh(gone);
    f.items.push_back({gone, Mat4::identity(), unlit(Color::red())});
    // A number this test never got from the renderer. Both items would cover the centre pixel in
    // red if anything were drawn for them.
    f.items.push_back({MeshHandle{999}, Mat4::identity(), unlit(Color::red())});
    const Bitmap img = draw({f});
    EXPECT_TRUE(dark(pixel(img, kW / 2, kH / 2)));
    std::string error;
    // A failed load returns an invalid handle and puts the path in the error.
    EXPECT_FALSE(renderer_->load_texture("/nonexistent/t.png", error).valid());
    EXPECT_NE(error.find("/nonexistent/t.png"), std::string::npos);
}

}  // namespace
}  // namespace td
