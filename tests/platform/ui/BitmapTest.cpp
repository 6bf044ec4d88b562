// The one image decoder: every channel layout comes out as RGBA8, bad files are named, and
// textures under assets/ are decoded by it.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Texture.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test's files, removed afterwards.
struct TempFolder {
    fs::path root;
    // Clearing first removes what an interrupted run left behind. The folder is found by name
    // alone, so each test needs a name of its own.
    explicit TempFolder(const std::string& name) : root(fs::path(::testing::TempDir()) / name) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~TempFolder() { fs::remove_all(root); }
    std::string path(const std::string& rel) const { return (root / rel).string(); }
};

// Makes missing parent folders, which an ofstream would not do. The temporary stream closes at the
// end of the statement, so the bytes can be read back at once.
void write_file(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Bitmap, EveryChannelLayoutDecodesToRgba8) {
    TempFolder dir("bitmap_channels");
    // Two pixels of each layout, and what they must read as.
    struct Case {
        const char* name;
        int channels;
        std::vector<uint8_t> pixels;
        // Grey is repeated into R, G and B, and a layout without alpha reads as 255. Colour is not
        // multiplied by alpha: grey 10 with alpha 0 stays 10, 10, 10, 0.
        std::vector<uint8_t> rgba;
    } cases[] = {
        {"grey", 1, {0, 200}, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"grey_alpha", 2, {10, 0, 250, 128}, {10, 10, 10, 0, 250, 250, 250, 128}},
        {"rgb", 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"rgba", 4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path(std::string(c.name) + ".png");
        // The last argument is the bytes per row: 2 pixels times the channels, so 6 for rgb.
        ASSERT_TRUE(
            stbi_write_png(path.c_str(), 2, 1, c.channels, c.pixels.data(), 2 * c.channels));
        Bitmap img;
        std::string error;
        ASSERT_TRUE(load_image(path, img, error)) << c.name << ": " << error;
        EXPECT_EQ(img.width, 2) << c.name;
        EXPECT_EQ(img.height, 1) << c.name;
        EXPECT_EQ(img.rgba, c.rgba) << c.name;
    }
}

TEST(Bitmap, UnreadableFilesAreNamedAndLeaveTheImageAlone) {
    TempFolder dir("bitmap_bad");
    const uint8_t px[4] = {1, 2, 3, 4};
    const std::string good = dir.path("good.png");
    ASSERT_TRUE(stbi_write_png(good.c_str(), 1, 1, 4, px, 4));
    std::ifstream in(good, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), {});
    write_file(dir.path("text.png"), "this is not an image");
    // The first half of a real PNG: it begins correctly and breaks off, so failure has to come
    // from reading on and not from the signature.
    write_file(dir.path("cut.png"), png.substr(0, png.size() / 2));
    write_file(dir.path("empty.png"), "");

    for (const char* name : {"missing.png", "text.png", "cut.png", "empty.png"}) {
        Bitmap img;
        // Known contents put in beforehand, so that a failed load which cleared or partly filled
        // the pixels would show.
        img.width = img.height = 1;
        img.rgba = {9, 9, 9, 9};
        std::string error;
        EXPECT_FALSE(load_image(dir.path(name), img, error)) << name;
        // rfind with position 0 can match at the very start only, so the message must begin with
        // the file's full path.
        EXPECT_EQ(error.rfind(dir.path(name) + ": ", 0), 0u) << error;
        EXPECT_EQ(img.rgba, (std::vector<uint8_t>{9, 9, 9, 9})) << name;
    }
}

TEST(Bitmap, TexturesUnderAssetsComeFromTheDecoder) {
    TempFolder dir("bitmap_assets");
    const uint8_t grey[4] = {0, 60, 120, 180};
    // Must come before the PNG below: write_file creates textures/, while stbi_write_png just
    // opens the file and would fail without the folder.
    write_file(dir.path("textures/bad.png"), "not a png");
    ASSERT_TRUE(stbi_write_png(dir.path("textures/grey.png").c_str(), 2, 2, 1, grey, 2));
    TestWorld w(dir.root);
    // The loader has to be registered before the first get<Texture>, which relies on it to decode
    // the file.
    add_texture_loader(w.assets);

    std::string error;
    auto t = w.assets.get<Texture>("textures/grey.png", &error);
    ASSERT_TRUE(t) << error;
    // The texture keeps the name it was asked for, relative to the assets folder, not the full
    // path on disk.
    EXPECT_EQ(t->path, "textures/grey.png");
    Bitmap direct;
    ASSERT_TRUE(load_image(dir.path("textures/grey.png"), direct, error)) << error;
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->rgba, direct.rgba);
    // Pixels are stored row by row, 4 bytes each, so the fourth starts at byte 12 (value 180) and
    // its alpha is byte 15.
    EXPECT_EQ(t->rgba[4 * 3 + 0], 180);  // the last grey pixel, spread to RGB
    EXPECT_EQ(t->rgba[4 * 3 + 3], 255);

    EXPECT_FALSE(w.assets.get<Texture>("textures/bad.png", &error));
    EXPECT_NE(error.find("textures/bad.png: cannot read image"), std::string::npos) << error;
    // A name that climbs out of the assets folder yields no texture, and the error repeats the
    // name as it was given.
    EXPECT_FALSE(w.assets.get<Texture>("../outside.png", &error));
    EXPECT_NE(error.find("../outside.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace td::testing
