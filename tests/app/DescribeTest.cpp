// `touchdown --describe CLASS` tells a scene author what a class takes: each field's role,
// type, range and default (as a fresh instance has it), the component each reference needs, the
// class-wide values and the operations with their argument; a misspelt class gets a suggestion.
#include <gtest/gtest.h>

#include <string>

#include "app/Describe.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

class Winch : public Behaviour {
public:
    float pull = 2.5f;
    Ref<Object> hook;                // must carry a Rigidbody
    Ref<Winch> partner;              // a component reference
    std::vector<Ref<Winch>> spares;  // a list of them
    int turns = 0;
    static inline bool jammed = false;

    static void describe(ClassBuilder<Winch>& c) {
        c.field("pull", &Winch::pull).range(0, 10);
        c.field("hook", &Winch::hook).required().needs<Rigidbody>();
        c.field("partner", &Winch::partner);
        c.field("spares", &Winch::spares);
        c.state("turns", &Winch::turns);
        c.class_value("jammed", &Winch::jammed, false);
        c.op("reel", &Winch::reel);
        c.op("set_pull", &Winch::set_pull);
    }
    void reel() { ++turns; }
    void set_pull(float p) { pull = p; }
};

// The line of a section's table that starts with `name`, its runs of spaces made one.
std::string row(const std::string& text, const std::string& section, const std::string& name) {
    auto at = text.find("\n" + section + ":\n");
    if (at == std::string::npos) return "(no section " + section + ")";
    auto end = text.find("\n\n", at + 1);
    std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    auto line = part.find("\n  " + name + " ");
    if (line == std::string::npos) return "(no row " + name + ")";
    std::string r = part.substr(line + 3, part.find('\n', line + 1) - line - 3);
    std::string squeezed;
    for (char ch : r)
        if (ch != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += ch;
    return squeezed;
}

TEST(Describe, ListsRolesTypesRangesDefaultsReferencesAndOperations) {
    Registry reg;
    reg.add<Rigidbody>("Rigidbody");
    reg.add<Winch>("Winch");
    std::string error;
    const std::string text = describe_class(reg, "Winch", error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(row(text, "fields", "pull"), "pull field float 0 .. 10 2.5");
    EXPECT_EQ(row(text, "fields", "turns"), "turns state int - 0");
    EXPECT_EQ(row(text, "references", "hook"), "hook Rigidbody required");
    EXPECT_EQ(row(text, "references", "partner"), "partner Winch may be empty");
    EXPECT_EQ(row(text, "references", "spares"), "spares a list, each Winch may be empty");
    EXPECT_EQ(row(text, "class-wide values", "jammed"), "jammed class-wide false");
    EXPECT_EQ(row(text, "operations", "reel"), "reel nothing");
    EXPECT_EQ(row(text, "operations", "set_pull"), "set_pull a float");
}

TEST(Describe, TheProgramDescribesAGameClassAndSuggestsForAMisspeltOne) {
    RunResult r = touchdown({"--describe", "HeliController"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(row(r.out, "fields", "bend_yAxis"), "bend_yAxis field int 0 .. 90 10");
    EXPECT_EQ(row(r.out, "fields", "speedBoost"), "speedBoost state float - 1.1");
    EXPECT_EQ(row(r.out, "references", "aircraft_obj"), "aircraft_obj Rigidbody required");
    EXPECT_EQ(row(r.out, "operations", "comp"), "comp nothing");

    r = touchdown({"--describe", "HeliControler"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("no class 'HeliControler' (did you mean 'HeliController'?)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(touchdown({"--help"}).out.find("--describe CLASS"), std::string::npos);
}

}  // namespace
}  // namespace td
