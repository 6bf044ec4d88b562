// A headless run fails on any error line of its log: an exception the runtime's guard caught in
// a behaviour, or a bad file met after the scene started, ends the run non-zero with the line
// named, instead of passing with the error lost in the log.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// Throws from its frame hook once `after` frames have passed.
class Faulty : public Behaviour {
public:
    int after = 3;
    int frames = 0;

    static void describe(ClassBuilder<Faulty>& c) {
        c.field("after", &Faulty::after);
        c.state("frames", &Faulty::frames);
    }
    void frame() override {
        if (++frames == after) throw std::runtime_error("the fuel gauge has no needle");
    }
};

struct StrictCase {
    const char* what;
    int after;  // 0: never throws
    int exit_code;
    std::string error_has;
};

void PrintTo(const StrictCase& c, std::ostream* os) {
    *os << c.what;
}

class StrictRun : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictRun, FailsOnAnErrorLineAndNamesIt) {
    const StrictCase& c = GetParam();
    TempDir dir("td-strict");
    dir.write("scenes/scenes.json", R"({"scenes": ["Main"]})");
    dir.write("scenes/Main.json",
              R"({"objects": [{"name": "Gauge", "components": [{"class": "Faulty", "after": )" +
                  std::to_string(c.after) + "}]}]}");
    const Json script = {{"scene", "Main"}, {"until", {{"frames", 10}}}};
    HeadlessResult r =
        testing::run_in_process(script, dir.path, [](Registry& reg) { reg.add<Faulty>("Faulty"); });
    EXPECT_EQ(r.exit_code, c.exit_code);
    std::string all;
    for (auto& e : r.errors)
        all += e + "\n";
    if (c.error_has.empty())
        EXPECT_EQ(all, "");
    else
        EXPECT_NE(all.find(c.error_has), std::string::npos) << all;
    EXPECT_EQ(r.summary["frames"], 10) << "the run goes to its end and still fails";
}

INSTANTIATE_TEST_SUITE_P(
    Headless, StrictRun,
    ::testing::Values(StrictCase{"clean", 0, 0, ""},
                      StrictCase{"exception_in_a_behaviour", 3, 1,
                                 "the run logged 1 error line(s); the first: Faulty.frame on "
                                 "/Gauge: the fuel gauge has no needle"}),
    [](const auto& info) { return std::string(info.param.what); });

// The program itself: a controls file it cannot read is an error line, so the run fails.
TEST(StrictProgram, ABadControlsFileFailsTheRun) {
    TempDir dir("td-strict");
    dir.write("scenes/scenes.json", R"({"scenes": ["Empty"]})");
    dir.write("scenes/Empty.json", R"({"objects": []})");
    dir.write("controls.json", "{not json");
    RunResult r = touchdown(
        {"--headless", "--assets", dir.path.string(), "--scene", "Empty", "--frames", "2"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("touchdown: the run logged 1 error line(s); the first: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("controls.json"), std::string::npos) << r.err;
    r.summary();  // the summary is still printed, for whoever reads it
}

}  // namespace
}  // namespace td
