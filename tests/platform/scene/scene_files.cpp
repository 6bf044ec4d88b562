// Bad scene, prefab and list files in a small assets folder: each is reported by the check and
// the loader with its file and place, and nothing ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/JsonFile.h"
#include "platform/scene/Scenes.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// {"name": "N0", "children": [{"name": "N1", ... {"name": "N<n-1>", <last>} ...]}]}
std::string nested_objects(int n, const std::string& last) {
    // For n = 2 and an empty last this gives {"name": "N0", "children": [{"name": "N1"}]}. The
    // innermost object gets no "children" key of its own, so a caller can supply one through last.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += R"({"name": "N)" + std::to_string(i) + (i + 1 < n ? R"(", "children": [)" : "\"");
    // The innermost object is still open here, so last becomes one more member of it and needs the
    // comma first.
    s += last.empty() ? "" : ", " + last;
    // n - 1 times "}]" and then one "}": read from the inside out, each object closes before the
    // array that holds it, and the outermost has no array to close.
    for (int i = 0; i < n; ++i)
        s += i + 1 < n ? "}]" : "}";
    return s;
}

// Column of the bracket that opens one level more than the reader allows (one line of text).
std::string too_deep_at(const std::string& text) {
    // Closing brackets are not subtracted, so depth is right only for text that opens everything
    // before it closes anything, and that has no brackets inside strings. kDeepScene is such a
    // text.
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '[' || text[i] == '{') && ++depth > kMaxJsonDepth)
            return "1:" + std::to_string(i + 1);
    // Reached when the text stays within the bound; no real message holds this place, so the case
    // would fail rather than pass by accident.
    return "?";
}

// Each object but the innermost costs two levels, its brace and its children's bracket: 2 for the
// scene, 150 braces and 149 brackets make 301. kMaxJsonDepth must stay below that for the case to
// mean anything.
const std::string kDeepScene = R"({"objects": [)" + nested_objects(150, "") + "]}";

// The path of the first object whose children go past the loader's bound: 40 objects of the
// outer prefab, then the inner prefab's.
std::string too_deep_object() {
    std::string p;
    for (int i = 0; i < 40; ++i)
        p += "/N" + std::to_string(i);
    // Up to and including N24, so 25 objects: with the 40 before them the path has 65 names. The
    // last one is 64 levels below the first, and its children would be the 65th level.
    for (int i = 0; i <= 24; ++i)
        p += "/N" + std::to_string(i);
    return p;
}

// One broken folder and the exact line expected for it. The text includes columns and paths, so
// editing a file's text in a case means counting its column again.
struct FileCase {
    const char* what;
    std::function<void(const TempDir&)> make;  // writes files under assets/ (and beside it)
    std::string error;                         // one line check_all_assets reports
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failure would
// show the struct's raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.what;
}

class BadAssetFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(BadAssetFile, IsReportedWithItsFileAndPlace) {
    TempDir dir("td-scenefiles");
    // A valid list and an empty scene come first, and make() then adds to them or overwrites them,
    // so a case writes just the files that matter to it. The world is built once the files are in
    // place.
    dir.write("assets/scenes/scenes.json", R"({"scenes": ["Main"]})");
    dir.write("assets/scenes/Main.json", R"({"objects": []})");
    GetParam().make(dir);
    testing::TestWorld w(dir.path / "assets");
    install_scenes(w.runtime, std::make_shared<SceneList>());
    const auto errors = check_all_assets(w.runtime);
    // Looks for the wanted line among the errors instead of comparing the whole list, since one
    // bad file may lead to further reports.
    EXPECT_NE(std::find(errors.begin(), errors.end(), GetParam().error), errors.end())
        << "wanted: " << GetParam().error << "\ngot: " << ::testing::PrintToString(errors);
}

// 300 characters, past the 255 bytes that common file systems allow for one name, so the lookup
// itself fails instead of finding nothing.
const std::string kLongName(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Scenes, BadAssetFile,
    ::testing::Values(
        FileCase{"number_too_large",
                 [](const TempDir& d) {
                     // 1e999 is valid JSON grammar but beyond a double's range (about 1.8e308).
                     // Column 41 is the number's first character: 40 characters come before it,
                     // the array's bracket being the last.
                     d.write("assets/scenes/Main.json",
                             R"({"objects": [{"name": "X", "position": [1e999, 0, 0]}]})");
                 },
                 "scenes/Main.json: 1:41: number out of range"},
        FileCase{"not_utf8",
                 [](const TempDir& d) {
                     // 0xE9 is e-acute in Latin-1; in UTF-8 it must be followed by continuation
                     // bytes, and here a quote follows. No scene places this prefab, yet it has to
                     // be reported.
                     d.write("assets/prefabs/Sign.json", "{\"root\": {\"name\": \"Caf\xE9\"}}");
                 },
                 "prefabs/Sign.json: 1:23: not UTF-8 text (byte 0xE9)"},
        FileCase{"prefab_is_a_directory",
                 [](const TempDir& d) {
                     // The path exists, so a bare existence test would accept it. The message also
                     // tells which object asked for the prefab.
                     fs::create_directories(d.path / "assets/prefabs/Crate.json");
                     d.write("assets/scenes/Main.json",
                             R"({"objects": [{"name": "C", "prefab": "prefabs/Crate.json"}]})");
                 },
                 "prefabs/Crate.json: is a directory, not a file [placed at scenes/Main.json: /C]"},
        FileCase{"listed_name_too_long",
                 [](const TempDir& d) {
                     d.write("assets/scenes/scenes.json",
                             R"({"scenes": ["Main", ")" + kLongName + "\"]}");
                 },
                 "scenes/scenes.json: scene '" + kLongName + "': 'scenes/" + kLongName +
                     ".json' cannot be looked up: File name too long"},
        FileCase{"children_too_deep_in_one_file",
                 [](const TempDir& d) { d.write("assets/scenes/Main.json", kDeepScene); },
                 "scenes/Main.json: " + too_deep_at(kDeepScene) + ": nested deeper than " +
                     std::to_string(kMaxJsonDepth) + " levels"},
        FileCase{"children_too_deep_through_prefabs",
                 [](const TempDir& d) {
                     // Each file is within bounds; placed inside each other they are not.
                     d.write("assets/prefabs/Inner.json",
                             R"({"root": )" + nested_objects(40, "") + "}");
                     // Outer's innermost object takes Inner as its child, which makes 80 objects
                     // in a row once both are put together.
                     d.write("assets/prefabs/Outer.json",
                             R"({"root": )" +
                                 nested_objects(
                                     40, R"("children": [{"prefab": "prefabs/Inner.json"}])") +
                                 "}");
                 },
                 "prefabs/Inner.json: " + too_deep_object() +
                     ": children: objects nest deeper than 64 levels"},
        FileCase{"link_out_of_assets",
                 [](const TempDir& d) {
                     // The target is a well-formed prefab beside assets/, so its location is the
                     // one thing wrong with it.
                     d.write("Outside.json", R"({"root": {"name": "Out"}})");
                     fs::create_directories(d.path / "assets/prefabs");
                     fs::create_symlink(d.path / "Outside.json",
                                        d.path / "assets/prefabs/Out.json");
                 },
                 "prefabs/Out.json: 'prefabs/Out.json' leads outside assets/ (through a link)"}),
    [](const auto& info) { return std::string(info.param.what); });

// Here the temporary folder is itself the assets folder. The link's target is relative, which the
// system resolves from the link's own folder, prefabs/.
TEST(Scenes, LinksThatStayInsideTheAssetsAreFollowed) {
    TempDir dir("td-scenefiles");
    dir.write("scenes/scenes.json", R"({"scenes": ["Main"]})");
    dir.write("scenes/Main.json",
              R"({"objects": [{"name": "C", "prefab": "prefabs/Alias.json"}]})");
    dir.write("prefabs/Real.json", R"({"root": {"name": "Real"}})");
    fs::create_symlink("Real.json", dir.path / "prefabs/Alias.json");
    testing::TestWorld w(dir.path);
    install_scenes(w.runtime, std::make_shared<SceneList>());
    EXPECT_EQ(check_all_assets(w.runtime), std::vector<std::string>{});
}

// The program maps the problems to its exit codes: 1 for --check, 2 for a run.
TEST(Scenes, ProgramReportsBadFilesWithItsExitCodes) {
    // The bad number is the second in its array, hence column 44 and not 41. The check's report is
    // looked for in its standard output, the run's in its error output.
    TempDir dir("td-scenefiles");
    dir.write("scenes/scenes.json", R"({"scenes": ["Main"]})");
    dir.write("scenes/Main.json", R"({"objects": [{"name": "X", "position": [0, 1e999, 0]}]})");
    RunResult check = touchdown({"--check", "--assets", dir.path.string()});
    EXPECT_EQ(check.exit_code, 1) << check.err;
    EXPECT_NE(check.out.find("scenes/Main.json: 1:44: number out of range"), std::string::npos)
        << check.out;
    RunResult run = touchdown(
        {"--headless", "--frames", "2", "--assets", dir.path.string(), "--scene", "Main"});
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find("scenes/Main.json: 1:44: number out of range"), std::string::npos)
        << run.err;
}

}  // namespace
}  // namespace td
