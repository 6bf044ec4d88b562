// The one JSON reader: every fault is a message with its place, never an exception.
#include "platform/core/JsonFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempFiles.h"

namespace td {
namespace {

// Builds nested empty arrays: 3 levels give [[[]]].
std::string deep(int levels) {
    return std::string(size_t(levels), '[') + std::string(size_t(levels), ']');
}

TEST(JsonFile, FaultsAreReportedWithTheirPlace) {
    // `error` is only the beginning of the expected message, which lets rows leave out the
    // parser's longer wording. Places are line and column, both from 1: in the first row the
    // number starts at the seventh character, giving 1:7. In the nesting row the column is that of
    // the first bracket beyond the limit.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"{\"x\": 1e999}", "f.json: 1:7: number out of range"},
        {"{\"a\": 1,\n \"b\": [-1e400]}", "f.json: 2:8: number out of range"},
        {"{\"a\": 1,\n  \"b\": }",
         "f.json: 2:8: syntax error while parsing value - unexpected '}'"},
        {"", "f.json: 1:1: syntax error while parsing value - unexpected end of input"},
        {"{\"name\": \"caf\xC3\"}", "f.json: 1:14: not UTF-8 text (byte 0xC3)"},
        {"// caf\xE9\n{}", "f.json: 1:7: not UTF-8 text (byte 0xE9)"},         // in a comment too
        {"[\"\xED\xA0\x80\"]", "f.json: 1:3: not UTF-8 text (byte 0xED)"},     // a lone surrogate
        {"{\"k\": \"\xC0\xAF\"}", "f.json: 1:8: not UTF-8 text (byte 0xC0)"},  // overlong
        {"{\"é\": [1, 2] \x01}", "f.json: 1:14: syntax error"},  // columns count characters
        {deep(kMaxJsonDepth + 1), "f.json: 1:" + std::to_string(kMaxJsonDepth + 1) +
                                      ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                                      " levels"},
        {"{\"children\": [" + deep(100000), "f.json: 1:"},
    };
    for (const auto& c : cases) {
        // Starts with a value so that the null check below proves the failed read cleared it.
        nlohmann::json j = 5;
        const std::string e = parse_json(c.text, "f.json", j);
        EXPECT_EQ(e.substr(0, c.error.size()), c.error) << "text: " << c.text.substr(0, 40);
        EXPECT_TRUE(j.is_null()) << "a failed read leaves no document";
    }
}

TEST(JsonFile, CommentsBomAndDeepButAllowedNesting) {
    nlohmann::json j;
    ASSERT_EQ(
        parse_json("\xEF\xBB\xBF// a comment\n{\"a\": /* inline */ [1, \"//not\", \"\\\"[\"]}",
                   "f.json", j),
        "");
    // Comment marks and brackets inside strings are plain text. The second string also holds an
    // escaped quote, which must not be taken for its end.
    EXPECT_EQ(j["a"][1], "//not");
    EXPECT_EQ(j["a"][2], "\"[");
    // Exactly the limit is accepted; one level more is refused in the test above.
    EXPECT_EQ(parse_json(deep(kMaxJsonDepth), "f.json", j), "");
    // Whole numbers past 64 bits stay numbers; whoever reads the field checks its range.
    ASSERT_EQ(parse_json("[123456789012345678901234567890]", "f.json", j), "");
    EXPECT_TRUE(j[0].is_number_float());

    nlohmann::ordered_json o;
    ASSERT_EQ(parse_json(R"({"b": 1, "a": 2})", "f.json", o), "");
    // The ordered type keeps the order of the text, whereas the plain one would sort and put "a"
    // first.
    EXPECT_EQ(o.begin().key(), "b");
}

TEST(JsonFile, FilesThatCannotBeReadAreNamed) {
    TempDir t("td-jsonfile");
    std::filesystem::create_directories(t.path / "folder.json");
    t.write("ok.json", R"({"a": 1})");
    nlohmann::json j;
    EXPECT_EQ(read_json_file(t.path / "folder.json", j, "folder.json"),
              "folder.json: is a directory, not a file");
    EXPECT_EQ(read_json_file(t.path / "missing.json", j, "missing.json"),
              "missing.json: no such file");
    // Longer than the 255 bytes that common file systems allow for a name, so the lookup itself
    // fails, which is reported differently from a missing file. The system's reason in the
    // brackets is not compared.
    const std::string long_name(300, 'x');
    EXPECT_NE(read_json_file(t.path / long_name, j, "long").find("long: cannot be read ("),
              std::string::npos);
    // An empty string means success.
    EXPECT_EQ(read_json_file(t.path / "ok.json", j), "");
    EXPECT_EQ(j["a"], 1);
}

}  // namespace
}  // namespace td
