// Damaged fonts and textures, a full disk for screenshots, and the check of an assets folder:
// refused with their path, and the game draws on.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/core/Assets.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/MediaCheck.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

const std::string kAssets = TD_ASSETS_DIR;

// Text drawn in every size the HUD uses, as the renderer would ask.
void draw_some_text(Font& f) {
    UiText t;
    t.text = "Fuel 42% AVA Tôùchdown €";
    t.rect = {0, 0, 300, 40};
    t.wrap = true;
    for (float size : {12.0f, 30.0f}) {
        t.size = size;
        f.layout(t);
    }
}

// A truncated font at many lengths, and one with glyph offsets or a glyph index out of range:
// each refused with its path, never read past its end (run under ASan to see it).
TEST(DamagedFont, IsRefusedWithItsPathAtAnyCut) {
    const std::string good = slurp(kAssets + "/fonts/DejaVuSans.ttf");
    ASSERT_GT(good.size(), 100000u);
    TempDir d;
    for (size_t cut :
         {size_t(0), size_t(11), size_t(200), size_t(5000), good.size() / 2, good.size() - 1}) {
        const auto path = d.write("cut.ttf", good.substr(0, cut)).string();
        std::string error;
        EXPECT_EQ(Font::load(path, error), nullptr) << cut;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << cut << ": " << error;
    }
}

TEST(DamagedFont, FallsBackToAnotherFontOfItsFolder) {
    TempDir d;
    d.write("fonts/A.ttf", slurp(kAssets + "/fonts/DejaVuSans.ttf").substr(0, 3000));
    d.write("fonts/B.ttf", slurp(kAssets + "/fonts/DejaVuSans-Bold.ttf"));
    std::string error;
    auto f = Font::load((d.path / "fonts/A.ttf").string(), error);
    ASSERT_TRUE(f) << error;
    EXPECT_NE(f->fallback_note().find("A.ttf: "), std::string::npos);
    EXPECT_NE(f->fallback_note().find("; drawn with B.ttf instead"), std::string::npos)
        << f->fallback_note();
    draw_some_text(*f);
    // With no usable font left there is nothing to draw with.
    d.write("fonts/B.ttf", "not a font");
    EXPECT_EQ(Font::load((d.path / "fonts/A.ttf").string(), error), nullptr);
}

// Random damage to the tables: whatever is accepted draws without reading out of bounds.
TEST(DamagedFont, FlippedBytesAreRefusedOrDrawnSafely) {
    const std::string good = slurp(kAssets + "/fonts/DejaVuSans.ttf");
    TempDir d;
    uint32_t seed = 12345;
    int refused = 0;
    for (int round = 0; round < 40; ++round) {
        std::string bad = good;
        for (int k = 0; k < 20; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The first 4 KB hold the directory and the small tables.
            bad[(seed >> 8) % (round % 2 ? 4096 : bad.size())] = char(seed >> 24);
        }
        const auto path = d.write("flip.ttf", bad).string();
        std::string error;
        auto f = Font::load(path, error);
        if (!f) {
            ++refused;
            continue;
        }
        draw_some_text(*f);
    }
    EXPECT_GT(refused, 0);
}

std::string png_header(uint32_t w, uint32_t h) {
    auto be = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The signature and an IHDR chunk (its CRC is not looked at before the size is).
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + "IHDR" + be(w) + be(h) +
           std::string("\x08\x06\x00\x00\x00", 5) + be(0);
}

TEST(DamagedTexture, OversizedHeadersAreRefusedBeforeDecoding) {
    TempDir d;
    struct Case {
        uint32_t w, h;
        std::string error;
    } cases[] = {
        {16000, 16000, "is 16000x16000 pixels, larger than 8192x8192"},
        {8192, 8192, "is 8192x8192 pixels, more than 64 MB decoded"},
        {100000, 1, "is 100000x1 pixels, larger than 8192x8192"},
    };
    for (const Case& c : cases) {
        const auto path = d.write("big.png", png_header(c.w, c.h)).string();
        Bitmap img;
        std::string error;
        EXPECT_FALSE(load_image(path, img, error));
        EXPECT_EQ(error, path + ": " + c.error);
        EXPECT_TRUE(img.empty());
    }
    // Within the limits, a header with no pixel data is a decoding error, not a crash.
    const auto small = d.write("small.png", png_header(4096, 4096)).string();
    Bitmap img;
    std::string error;
    EXPECT_FALSE(load_image(small, img, error));
    EXPECT_EQ(error.rfind(small + ": cannot read image: ", 0), 0u) << error;
}

TEST(Screenshot, AFullDiskIsAFailureWithItsReason) {
    Bitmap img;
    img.width = img.height = 64;
    img.rgba.assign(64 * 64 * 4, 200);
    std::string error;
    EXPECT_FALSE(write_png("/dev/full", img, error));
    EXPECT_EQ(error, "/dev/full: cannot write PNG: No space left on device");
    TempDir d;
    EXPECT_FALSE(write_png((d.path / "no/such/folder.png").string(), img, error));
    EXPECT_EQ(error, (d.path / "no/such/folder.png").string() +
                         ": cannot write PNG: No such file or directory");
    ASSERT_TRUE(write_png((d.path / "ok.png").string(), img, error)) << error;
    EXPECT_GT(slurp(d.path / "ok.png").size(), 8u);
}

TEST(MediaCheck, TheShippedAssetsAreClean) {
    EXPECT_EQ(check_media(Assets(kAssets)), std::vector<std::string>{});
}

TEST(MediaCheck, NamesEachDamagedFile) {
    TempDir d;
    d.write("fonts/Good.ttf", slurp(kAssets + "/fonts/DejaVuSans.ttf"));
    d.write("fonts/Cut.ttf", slurp(kAssets + "/fonts/DejaVuSans.ttf").substr(0, 1000));
    d.write("textures/big.png", png_header(16000, 16000));
    d.write("textures/ok.png", slurp(kAssets + "/textures/ring.png"));
    d.write("sounds/flac.wav", "fLaC" + std::string(127, '\0'));
    d.write("sounds/ok.wav", slurp(kAssets + "/sounds/click.wav"));
    ASSERT_EQ(mkfifo((d.path / "sounds/fifo.wav").c_str(), 0600), 0);
    d.write("notes.txt", "not media");
    const auto problems = check_media(Assets(d.path));
    ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind("fonts/Cut.ttf: not a usable font: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1], "sounds/fifo.wav: is not a regular file (a pipe, a device or a socket)");
    EXPECT_EQ(problems[2],
              "sounds/flac.wav: not a WAV file (it is FLAC); only WAV sounds are played");
    EXPECT_EQ(problems[3], "textures/big.png: is 16000x16000 pixels, larger than 8192x8192");
}

}  // namespace
}  // namespace td
