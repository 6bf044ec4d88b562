// `touchdown --check` as a newcomer reads it: each problem once, the cause before what it
// causes, a count that matches the lines, and a suggestion for a slip of the keys. And a scene
// whose prefabs fan out past the object bound is refused, naming the chain, instead of taking
// the machine's memory. Fixture: tests/data/check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Arm.json (misspelt field) is placed three times in two scenes; Hangar.json does not parse, and
// the scene placing it refers twice into it; Field.json names a misspelt class.
TEST(Check, SaysEachProblemOnceWithTheCauseFirst) {
    TempDir dir;
    fs::copy(fs::path(TD_TEST_DATA_DIR) / "check", dir.path, fs::copy_options::recursive);
    RunResult r = touchdown({"--check", "--assets", dir.path.string()});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{
                  "prefabs/Hangar.json: 2:1: syntax error while parsing object - unexpected end "
                  "of input; expected '}' [placed at scenes/Hangar.json: /Hangar; 2 problem(s) "
                  "that follow from it are not listed]",
                  "prefabs/Arm.json: /Arm: ScrollRect.contnet: no such field (did you mean "
                  "'content'?)",
                  "scenes/Field.json: /Panel: ScrolRect.(class): unknown class (did you mean "
                  "'ScrollRect'?)"}));
    EXPECT_NE(r.err.find("touchdown: 3 problem(s) in the assets"), std::string::npos) << r.err;
}

// The same missing prefab, placed from two scenes: one line, naming the other place.
TEST(Check, AMissingPrefabIsOneProblemWhereverItIsPlaced) {
    TempDir dir;
    dir.write("scenes/scenes.json", R"({"scenes": ["A", "B"]})");
    const std::string scene =
        R"({"objects": [{"name": "Plane", "prefab": "prefabs/Gone.json"},
                        {"name": "Cam", "components": [{"class": "RectTransform"},
                            {"class": "ScrollRect", "content": "/Plane/Body"}]}]})";
    dir.write("scenes/A.json", scene);
    dir.write("scenes/B.json", scene);
    RunResult r = touchdown({"--check", "--assets", dir.path.string()});
    EXPECT_EQ(r.exit_code, 1);
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_TRUE(
        lines[0].starts_with("scenes/A.json: /Plane: prefab: prefabs/Gone.json: no such file "))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with(
        "[also placed at scenes/B.json: /Plane; 2 problem(s) that follow from it are not listed]"))
        << lines[0];
    EXPECT_NE(r.err.find("1 problem(s)"), std::string::npos) << r.err;
}

// Ten prefabs, each placing the next ten times: 10^9 objects if nothing stopped it.
TEST(FanOut, ASceneOfTooManyObjectsIsRefusedNamingThePrefabChain) {
    TempDir dir;
    dir.write("scenes/scenes.json", R"({"scenes": ["Main"]})");
    dir.write("scenes/Main.json", R"({"objects": [{"name": "Top", "prefab": "prefabs/P0.json"}]})");
    for (int i = 0; i < 10; ++i) {
        std::string children;
        for (int k = 0; i < 9 && k < 10; ++k)
            children += std::string(k ? ", " : "") + R"({"name": "C)" + std::to_string(k) +
                        R"(", "prefab": "prefabs/P)" + std::to_string(i + 1) + R"(.json"})";
        dir.write("prefabs/P" + std::to_string(i) + ".json",
                  R"({"root": {"name": "P)" + std::to_string(i) + R"(", "children": [)" + children +
                      "]}}");
    }
    RunResult r = touchdown(
        {"--headless", "--frames", "1", "--assets", dir.path.string(), "--scene", "Main"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("scenes/Main.json would hold more than 200000 objects, through the "
                         "prefabs prefabs/P0.json > prefabs/P1.json > prefabs/P2.json"),
              std::string::npos)
        << r.err.substr(0, 2000);
}

}  // namespace
}  // namespace td
