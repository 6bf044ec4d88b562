// Hostile files in place of assets: every reader refuses what it must not read, naming why,
// and never blocks or fills memory.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/core/Assets.h"
#include "platform/core/JsonFile.h"
#include "platform/core/ReadFile.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Puts real files, links, a pipe and a device in front of the byte readers and the resource list,
// then feeds plain text to the JSON parser. The readers and the parser return a string: empty
// means success, anything else is the reason for refusal. The first two tests call the readers
// directly, the third goes through Assets, which wraps such a reason in its own message, and the
// last needs no file. Tests that need files make them in a TempDir of their own, so none depends
// on what another left behind.
TEST(ReadFile, RefusesWhatIsNotASmallRegularFile) {
    TempDir t;
    t.write("ok.json", "{\"a\": 1}");
    ASSERT_EQ(mkfifo((t.path / "fifo.json").c_str(), 0600), 0);  // opening it would block
    fs::create_directory(t.path / "folder.json");
    // The relative target is resolved from the link's own folder, so the link names itself.
    fs::create_symlink("loop.json", t.path / "loop.json");
    t.write("sparse.json", "");
    // 20 << 30 is 21474836480, the size the refusal must quote; ull keeps the shift out of int,
    // where it would overflow. resize_file needs an existing file, hence the empty write before
    // it.
    fs::resize_file(t.path / "sparse.json", 20ull << 30);  // 20 GB that take no disk
    struct Case {
        std::string name;
        fs::path file;
        // Only this beginning of the message is compared, so what follows it is left open; empty
        // means the file must be read.
        std::string starts;
    } cases[] = {
        {"a regular file", t.path / "ok.json", ""},
        {"a FIFO", t.path / "fifo.json", "is not a regular file (a pipe, a device or a socket)"},
        {"a device", "/dev/zero", "is not a regular file (a pipe, a device or a socket)"},
        {"a folder", t.path / "folder.json", "is a directory, not a file"},
        {"a link loop", t.path / "loop.json", "cannot be read (Too many levels of symbolic links"},
        {"a name too long", t.path / std::string(5000, 'a'), "cannot be read (File name too long"},
        {"missing", t.path / "missing.json", "no such file"},
        {"a sparse 20 GB file", t.path / "sparse.json",
         "is 21474836480 bytes, more than the limit of 268435456"},
    };
    for (const Case& c : cases) {
        std::string bytes;
        const std::string e = read_file_bytes(c.file, bytes);
        if (c.starts.empty()) {
            EXPECT_EQ(e, "") << c.name;
            EXPECT_EQ(bytes, "{\"a\": 1}");
        } else {
            // substr stops at the end of a shorter message, so an empty or brief answer fails the
            // comparison instead of throwing.
            EXPECT_EQ(e.substr(0, c.starts.size()), c.starts) << c.name << ": " << e;
            EXPECT_TRUE(bytes.empty()) << c.name;
        }
    }
}

TEST(ReadFile, EachKindHasItsOwnLimit) {
    TempDir t;
    const auto f = t.write("big.json", std::string(2000, ' '));
    std::string bytes;
    // The limit is inclusive: 2000 bytes pass a limit of 2000 and fail one of 1999.
    EXPECT_EQ(read_regular_file(f, bytes, 2000), "");
    EXPECT_EQ(bytes.size(), 2000u);
    EXPECT_EQ(read_regular_file(f, bytes, 1999), "is 2000 bytes, more than the limit of 1999");
}

// The game's own files are assets: a link that leads out of the folder or round in a loop is
// refused with the name, not followed or thrown about.
TEST(ReadFile, ResourceListIsConfinedToAssets) {
    TempDir outside;
    // This list is valid and does name the handle, so only the link's way out of the folder can
    // cause the refusal.
    outside.write("resources.json", R"({"handle": "textures/handle.png"})");
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::string error;
    } cases[] = {
        {"inside",
         [&](const fs::path& d) { write_file(d / "resources.json", R"({"handle": "x.png"})"); },
         ""},
        {"a link outside",
         [&](const fs::path& d) {
             fs::create_symlink(outside.path / "resources.json", d / "resources.json");
         },
         "no resource named 'handle' ('resources.json' leads outside assets/ (through a link))"},
        {"a link loop",
         [&](const fs::path& d) { fs::create_symlink("resources.json", d / "resources.json"); },
         "no resource named 'handle' ('resources.json' cannot be looked up: Too many levels of "
         "symbolic links)"},
        {"a FIFO", [&](const fs::path& d) { mkfifo((d / "resources.json").c_str(), 0600); },
         "no resource named 'handle' (resources.json: is not a regular file (a pipe, a device or "
         "a socket))"},
    };
    for (const Case& c : cases) {
        TempDir assets;
        // The folder is filled before Assets is constructed, so the list is in place whenever
        // Assets reads it.
        c.make(assets.path);
        Assets a(assets.path);
        const std::string path = a.resource_path("handle");
        if (c.error.empty()) {
            EXPECT_EQ(path, "x.png") << c.name;
            continue;
        }
        EXPECT_EQ(path, "") << c.name;
        std::string err;
        EXPECT_EQ(a.resource<int>("handle", &err), nullptr);
        EXPECT_EQ(err, c.error) << c.name;
    }
}

// Objects of many keys keep their order and the last of a repeated key, as before the reader
// stopped searching its keys one by one.
TEST(ReadFile, OrderedObjectsKeepOrderAndTheLastRepeat) {
    nlohmann::ordered_json j;
    ASSERT_EQ(parse_json(R"({"b": 1, "a": 2, "b": 3, "c": {"z": [1, {"y": 2}], "x": {}}})", "t", j),
              "");
    // "b" keeps its first place but takes its last value, 3; the plain object below sorts its keys
    // instead.
    EXPECT_EQ(j.dump(), R"({"b":3,"a":2,"c":{"z":[1,{"y":2}],"x":{}}})");
    nlohmann::json plain;
    ASSERT_EQ(
        parse_json(R"({"b": 1, "a": 2, "b": 3, "n": [null, true, 1.5, -2, "s"]})", "t", plain), "");
    EXPECT_EQ(plain.dump(), R"({"a":2,"b":3,"n":[null,true,1.5,-2,"s"]})");
    std::string many = "{";
    for (int i = 0; i < 100000; ++i)
        many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    many += "}";
    ASSERT_EQ(parse_json(many, "many", j), "");
    // j still held the small object; an exact count shows that parsing replaced its content rather
    // than adding to it.
    ASSERT_EQ(j.size(), 100000u);
    EXPECT_EQ(j.begin().key(), "k0");
    EXPECT_EQ((--j.end()).value(), 99999);
}

}  // namespace
}  // namespace td
