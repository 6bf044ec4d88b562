/*
 * Checks text layout, UTF-8 decoding and the reading of font and image files, without opening a
 * window. The layout tests share a fixture that loads one installed font, build a UiText from its
 * template, and compare the glyph boxes from Font::layout with the rect they asked for. In these
 * coordinates y grows upwards, so the top of a rect has the larger y. The decoding and file tests
 * do not use the fixture and run even where the font is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/render/Font.h"
#include "platform/render/Image.h"

namespace td {
namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Starts inside out so that the first glyph sets all four edges. With no glyphs it stays that way,
// and a check such as x1 <= 221 then passes on nothing.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Box ink(const std::vector<PlacedGlyph>& glyphs) {
    Box b;
    for (const auto& g : glyphs) {
        b.x0 = std::min(b.x0, g.x0);
        b.y0 = std::min(b.y0, g.y0);
        b.x1 = std::max(b.x1, g.x1);
        b.y1 = std::max(b.y1, g.y1);
    }
    return b;
}

class FontTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so the bodies use font_ without a null check.
    void SetUp() override {
        std::string error;
        font_ = Font::load(kFontPath, error);
        if (!font_) GTEST_SKIP() << "DejaVu Sans is not installed: " << error;
    }
    // The rect spans x 100 to 300 and y 100 to 180, with its centre at (200, 140); the limits in
    // the alignment test come from these numbers.
    UiText text(HAlign h, VAlign v) {
        UiText t;
        t.text = "Runway";
        t.font = kFontPath;
        t.size = 20;
        t.rect = {100, 100, 200, 80};
        t.halign = h;
        t.valign = v;
        return t;
    }
    std::unique_ptr<Font> font_;
};

TEST_F(FontTest, AlignmentPlacesTheInkInsideTheRect) {
    struct Case {
        HAlign h;
        VAlign v;
    };
    const Case cases[] = {{HAlign::Left, VAlign::Top},     {HAlign::Centre, VAlign::Middle},
                          {HAlign::Right, VAlign::Bottom}, {HAlign::Left, VAlign::Bottom},
                          {HAlign::Right, VAlign::Top},    {HAlign::Centre, VAlign::Bottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
        const Box b = ink(font_->layout(text(c.h, c.v)));
        EXPECT_GE(b.x0, 100 - 1);
        EXPECT_LE(b.x1, 300 + 1);
        EXPECT_GE(b.y0, 100 - 1);
        EXPECT_LE(b.y1, 180 + 1);
        const float mx = (b.x0 + b.x1) * 0.5f, my = (b.y0 + b.y1) * 0.5f;
        switch (c.h) {
            case HAlign::Left:
                EXPECT_LT(b.x0, 104);
                break;
            case HAlign::Right:
                EXPECT_GT(b.x1, 296);
                break;
            case HAlign::Centre:
                EXPECT_NEAR(mx, 200, 3);
                break;
        }
        switch (c.v) {
            case VAlign::Top:
                EXPECT_GT(b.y1, 170);
                break;
            case VAlign::Bottom:
                EXPECT_LT(b.y0, 110);
                break;
            case VAlign::Middle:
                EXPECT_NEAR(my, 140, 4);
                break;
        }
    }
}

TEST_F(FontTest, WrapBreaksAtSpacesToFitTheWidth) {
    UiText t = text(HAlign::Left, VAlign::Top);
    t.text = "Follow the route line and land on the island strip";
    t.rect.width = 120;
    // Measured without a width limit, the text is one line; it must exceed 120 or the wrapping
    // below would prove nothing.
    const Vec2 single = font_->measure(t.text, t.size);
    EXPECT_GT(single.x, 120);
    t.wrap = true;
    const Box b = ink(font_->layout(t));
    EXPECT_LE(b.x1, 220 + 1);
    const Vec2 wrapped = font_->measure(t.text, t.size, 120);
    EXPECT_LE(wrapped.x, 120);
    // More than 2.5 single heights means the text took at least three lines.
    EXPECT_GT(wrapped.y, 2.5f * single.y);
}

TEST_F(FontTest, ExplicitLineBreaksStackDownwards) {
    UiText t = text(HAlign::Left, VAlign::Top);
    t.text = "A\nA";
    const auto g = font_->layout(t);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NEAR(g[0].x0, g[1].x0, 0.01f);
    // The first line has the larger y, so the difference is positive. The atlas size 20 matches
    // the size set by text().
    EXPECT_NEAR(g[0].y0 - g[1].y0, font_->atlas(20).line_height(), 1.0f);
}

TEST_F(FontTest, UnknownCodepointsDrawAsQuestionMark) {
    UiText t = text(HAlign::Left, VAlign::Top);
    t.text = "\xE4\xB8\xAD";  // a CJK character DejaVu Sans lacks
    const auto unknown = font_->layout(t);
    t.text = "?";
    const auto question = font_->layout(t);
    // Three bytes form one codepoint and so one glyph.
    ASSERT_EQ(unknown.size(), 1u);
    ASSERT_EQ(question.size(), 1u);
    EXPECT_FLOAT_EQ(unknown[0].s0, question[0].s0);
    EXPECT_FLOAT_EQ(unknown[0].t0, question[0].t0);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(decode_utf8("A\xC3\xA9\xE2\x82\xAC"), (std::vector<uint32_t>{'A', 0xE9, 0x20AC}));
    EXPECT_EQ(decode_utf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
    // The literal is split because "\xFFb" would be read as one long hex escape.
    EXPECT_EQ(decode_utf8("\xFF"
                          "b"),
              (std::vector<uint32_t>{0xFFFD, 'b'}));
    // A sequence cut short gives one replacement for each of its two bytes, and the 'c' after it
    // survives.
    EXPECT_EQ(decode_utf8("\xE2\x82"
                          "c"),
              (std::vector<uint32_t>{0xFFFD, 0xFFFD, 'c'}));
}

TEST(FontFiles, BadFilesAreReportedWithTheirPath) {
    std::string error;
    EXPECT_EQ(Font::load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    const std::string junk = testing::TempDir() + "junk.ttf";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(junk) << "this is not a font at all";
    error.clear();
    EXPECT_EQ(Font::load(junk, error), nullptr);
    EXPECT_NE(error.find("junk.ttf"), std::string::npos);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
    std::remove(junk.c_str());
}

TEST(ImageFiles, PngRoundTripAndErrors) {
    Bitmap img;
    img.width = 3;
    img.height = 2;
    // Red runs 0, 40 up to 200, so no two pixels are equal and swapped rows or columns would show.
    for (int i = 0; i < 6; ++i)
        img.rgba.insert(img.rgba.end(), {uint8_t(i * 40), 10, 200, 255});
    const std::string path = testing::TempDir() + "roundtrip.png";
    std::string error;
    ASSERT_TRUE(write_png(path, img, error)) << error;
    Bitmap back;
    ASSERT_TRUE(load_image(path, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);
    std::remove(path.c_str());

    EXPECT_FALSE(load_image("/nonexistent/x.png", back, error));
    EXPECT_NE(error.find("/nonexistent/x.png"), std::string::npos);
    EXPECT_FALSE(write_png("/nonexistent/dir/x.png", img, error));
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
    // The path was writable above, so it is the empty bitmap that must be refused.
    EXPECT_FALSE(write_png(path, Bitmap{}, error));
}

}  // namespace
}  // namespace td
