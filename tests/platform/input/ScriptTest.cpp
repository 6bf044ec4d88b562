/*
 * Feeds JSON text to parse_script and checks the ScriptParse it returns, which holds either a
 * filled script or a list of errors. The second argument is only a name put in front of messages,
 * so the tests need no file on disk; load_script_file is tried just on a path that does not exist.
 * One test reads a full example field by field, and the others are mainly about refusals and the
 * place each message points to.
 */
#include <gtest/gtest.h>

#include "platform/input/Script.h"

namespace td {
namespace {

TEST(Script, ReadsTheDocumentedExample) {
    const char* text = R"({
      "seed": 7, "clock": "2026-12-23T10:00:00", "culture": "en-US", "scene": "Menu",
      "profile": { "health_Index": 9999, "level_played": 0, "lastTime": "12/23/26, 9:50:00 AM" },
      "events": [
        { "at": 3.5, "move": [1010, 100], "finger": 1 },
        { "at": 0.5, "tap": "/Canvas/MainMenu/Play" },
        { "at": 3.0, "down": [1010, 150], "finger": 1 },
        { "at": 5.0, "up": true, "finger": 1 },
        { "at": 6.0, "hold": "/HUD/Hold", "for": 2.0 },
        { "at": 9.0, "slide": "/HUD/Throttle", "to": 1.0 },
        { "at": 9.5, "key": "Escape" },
        { "at": 12.0, "advance_clock": 360 }
      ],
      "until": { "seconds": 30 },
      "report": [ "/Airplanes/Plane0" ]
    })";
    ScriptParse p = parse_script(text, "s.json");
    // The message is evaluated only when the check fails, so front() is not called on the empty
    // error list of a good parse. ASSERT also stops the test before the indexing below.
    ASSERT_TRUE(p.ok()) << p.errors.front();
    const Script& s = p.script;
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.scene, "Menu");
    ASSERT_EQ(s.profile.size(), 3u);
    // Entries keep the order of the file: sorted by name, lastTime would come second, not third.
    // std::get throws when the variant holds another type, so this also proves that whole numbers
    // are stored as int and the date stays plain text.
    EXPECT_EQ(std::get<int>(s.profile[0].second), 9999);
    EXPECT_EQ(std::get<std::string>(s.profile[2].second), "12/23/26, 9:50:00 AM");
    ASSERT_EQ(s.events.size(), 8u);
    // Sorted by time; each keeps its place in the file for messages.
    EXPECT_EQ(s.events[0].kind, ScriptEvent::Kind::Tap);
    EXPECT_EQ(s.events[0].index, 1);
    EXPECT_EQ(s.events[0].path, "/Canvas/MainMenu/Play");
    // The move is written first in the file, but its time of 3.5 puts it third, after the tap at
    // 0.5 and the down at 3.0.
    EXPECT_EQ(s.events[2].kind, ScriptEvent::Kind::Move);
    EXPECT_EQ(s.events[2].finger, 1);
    EXPECT_EQ(s.events[4].duration, 2.0);
    EXPECT_FLOAT_EQ(s.events[5].value, 1.0f);
    EXPECT_EQ(s.events[6].key, "Escape");
    EXPECT_EQ(s.events[7].seconds, 360.0);
    EXPECT_EQ(s.until.seconds, 30.0);
    EXPECT_EQ(s.report, std::vector<std::string>{"/Airplanes/Plane0"});
}

TEST(Script, ErrorsNameTheEventAndField) {
    // The error is a fragment to look for in the first message, so an entry may leave out the file
    // name or the end of the text. Event numbers count from 0. Line and column count from 1: the
    // last text has 12 characters, and its error is at 1:13, just past the end.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"events": [{"at": 0, "tap": "/A"}, {"at": 1, "key": "A"}, {"at": 2, "tap": "/B"},
                        {"at": "soon", "tap": "/C"}]})",
         "s.json: events[3]: \"at\" must be a number"},
        {R"({"events": [{"tap": "/C"}]})", "s.json: events[0]: \"at\" is missing"},
        {R"({"events": [{"at": 1}]})", "s.json: events[0]: has no action"},
        {R"({"events": [{"at": 1, "tap": "/A", "key": "B"}]})",
         "events[0]: has more than one action"},
        {R"({"events": [{"at": 1, "hold": "/A"}]})", "events[0]: \"for\" is missing"},
        {R"({"events": [{"at": 1, "down": [1]}]})", "events[0]: \"down\" must be [x, y] in pixels"},
        {R"({"events": [{"at": 1, "tap": "Canvas/A"}]})", "events[0]: \"tap\" must be an absolute"},
        {R"({"events": [{"at": -1, "up": true}]})", "events[0]: \"at\" must not be negative"},
        {R"({"events": [{"at": 1, "up": true, "finger": 1.5}]})", "events[0]: \"finger\" must be"},
        {R"({"profile": {"p_Cash": 1.5}})", "s.json: profile.p_Cash: must be a whole number"},
        {R"({"until": {"frames": "x"}})", "s.json: until: \"frames\" must be a whole number"},
        {R"({"seed": -3})", "s.json: seed: must be a whole number"},
        {R"([1, 2])", "s.json: must be a JSON object"},
        {R"({"events": [)", "s.json: 1:13: syntax error"},
    };
    for (const auto& c : cases) {
        ScriptParse p = parse_script(c.text, "s.json");
        // An accepted text has no first error to read, so the test stops here and prints the text
        // that got through.
        ASSERT_FALSE(p.ok()) << c.text;
        EXPECT_NE(p.errors.front().find(c.error), std::string::npos)
            << "got: " << p.errors.front() << "\nwanted: " << c.error;
    }
}

// Numbers the reader accepts but the run could not hold are refused before they are converted.
TEST(Script, NumbersOutOfTheirRangeNameTheEventAndField) {
    // Two stages refuse these. 1e999 does not fit a double, so the reader stops at line and
    // column; 1e300 does fit, and is refused later by event and field. Clock moves are added up in
    // time order: 9.2e9 at time 1 is within the limit of 1e10, the second at time 2 brings the sum
    // to 1.84e10, and the message names that event by its place in the file, 0.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"until": {"frames": 1e30}})",
         "s.json: until: \"frames\" must be a whole number from 0 to"},
        {R"({"until": {"seconds": 1e300}})", "s.json: until: \"seconds\" is out of range: 1e+300"},
        {R"({"seed": 1e20})",
         "s.json: seed: must be a whole number from 0 to 18446744073709551615"},
        {R"({"events": [{"at": 1e300, "up": true}]})", "s.json: events[0]: \"at\" is out of range"},
        {R"({"events": [{"at": 1, "hold": "/A", "for": 1e12}]})",
         "events[0]: \"for\" is out of range"},
        {R"({"events": [{"at": 1, "slide": "/A", "to": 1e300}]})",
         "events[0]: \"to\" is out of range"},
        {R"({"events": [{"at": 1, "down": [1e300, 0]}]})", "events[0]: \"down\" must be [x, y]"},
        {R"({"events": [{"at": 1, "advance_clock": 1e300}]})",
         "events[0]: \"advance_clock\" is out of range"},
        {R"({"events": [{"at": 2, "advance_clock": 9.2e9}, {"at": 1, "advance_clock": 9.2e9}]})",
         "s.json: events[0]: \"advance_clock\" moves the clock more than 10000000000 seconds in "
         "all"},
        {R"({"events": [{"at": 1e999, "up": true}]})", "s.json: 1:20: number out of range"},
        {"{\"scene\": \"Men\xFC\"}", "s.json: 1:15: not UTF-8 text (byte 0xFC)"},
    };
    for (const auto& c : cases) {
        ScriptParse p = parse_script(c.text, "s.json");
        ASSERT_FALSE(p.ok()) << c.text;
        EXPECT_NE(p.errors.front().find(c.error), std::string::npos)
            << "got: " << p.errors.front() << "\nwanted: " << c.error;
    }
    // The largest values that fit are still fine.
    ScriptParse p = parse_script(
        R"({"seed": 18446744073709551615, "until": {"frames": 600000000},
            "events": [{"at": 0, "advance_clock": -1e10}]})",
        "s.json");
    ASSERT_TRUE(p.ok()) << p.errors.front();
    // A double would round this value up to 2 to the power 64, so the seed has to be read as an
    // integer all the way.
    EXPECT_EQ(*p.script.seed, 18446744073709551615ull);
    EXPECT_EQ(*p.script.until.frames, 600000000);
}

// The brackets balance, so depth is the only thing wrong with this text. A reader that recursed
// once per bracket without a limit could run out of stack here.
TEST(Script, DeeplyNestedValuesAreRefused) {
    const std::string text =
        R"({"report": )" + std::string(50000, '[') + std::string(50000, ']') + "}";
    ScriptParse p = parse_script(text, "s.json");
    ASSERT_FALSE(p.ok());
    // Only the line is checked, because the column depends on where the depth limit lies.
    EXPECT_NE(p.errors.front().find("s.json: 1:"), std::string::npos);
    EXPECT_NE(p.errors.front().find("nested deeper than"), std::string::npos) << p.errors.front();
}

// A file that cannot be found is reported through the same error list as bad text, with the path
// in front and no line or column.
TEST(Script, MissingFileIsAnError) {
    ScriptParse p = load_script_file("/nonexistent/dir/script.json");
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.errors.front(), "/nonexistent/dir/script.json: no such file");
}

}  // namespace
}  // namespace td
