// The monkey soak: random input through every shipped scene keeps the profile's rules and the
// transforms sound; a fixture behaviour that breaks a rule under some input is caught on the
// same frame of the same seed every time; and the rules themselves on profiles changing frame
// by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Monkey.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// Drives the random-input soak over the shipped scenes, through the program's options, and over a
// one-scene fixture. In the fixture Life writes a starting health_Index, Saboteur watches Input
// each frame and damages the preferences or its own position, and run_monkey must stop there with
// a single violation. ProfileInvariants is then fed hand-written preference changes without a
// scene. It remembers values from earlier checks, so successive looks at one profile must go
// through the same object in frame order.
TEST(Monkey, EveryShippedSceneKeepsTheProfileRulesAndFiniteTransforms) {
    MonkeyOptions opt;
    opt.seed = 20261224;
    opt.min_start_frames = opt.max_start_frames = 240;
    Assets assets(TD_ASSETS_DIR);
    SceneList list;
    std::vector<std::string> errors;
    // Everything below rests on the list: without names the soak would get 0 frames and the loop
    // at the end would check nothing.
    ASSERT_TRUE(load_scene_list(assets, list, errors));
    // With the shortest and longest start both 240 frames, this budgets one full start for each
    // listed name; ten names would give 2400 frames.
    opt.frames = int64_t(list.names.size()) * opt.max_start_frames;

    MonkeyResult r = run_monkey(opt);
    EXPECT_TRUE(r.ok()) << ::testing::PrintToString(r.violations)
                        << ::testing::PrintToString(r.problems);
    // A soak that ended early would report fewer frames than it was given.
    EXPECT_EQ(r.frames, opt.frames);
    // Each scene of the list with a file ran (as a start or after a load).
    for (auto& name : list.names) {
        if (std::find(r.skipped.begin(), r.skipped.end(), name) != r.skipped.end()) continue;
        EXPECT_NE(std::find(r.scenes.begin(), r.scenes.end(), name), r.scenes.end()) << name;
    }
}

TEST(Monkey, TheProgramsOptionRunsASoakAndSaysWhatItNeeds) {
    // Exit code 0 marks a finished soak and 2 a refusal. The last case has well-formed options and
    // fails only at starting its scene, yet it exits with 2 like the usage errors.
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char* says;  // on stdout for a run, on stderr otherwise
    } cases[] = {
        {{"--headless", "--monkey", "3", "--frames", "300", "--scene", "Level1"},
         0,
         "\"violations\": []"},
        {{"--monkey", "3", "--frames", "10"}, 2, "--monkey runs headless only"},
        {{"--headless", "--monkey", "3"}, 2, "--monkey needs --frames N"},
        {{"--headless", "--monkey", "x", "--frames", "1"}, 2, "--monkey needs a whole number"},
        {{"--headless", "--monkey", "3", "--frames", "1", "--profile", "p.sqlite"},
         2,
         "no --script, --replay, --record or --profile"},
        {{"--headless", "--monkey", "3", "--frames", "1", "--scene", "Atlantis"},
         2,
         "scene 'Atlantis' did not start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        RunResult r = touchdown(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        const std::string& said = c.exit_code == 0 ? r.out : r.err;
        EXPECT_NE(said.find(c.says), std::string::npos) << r.out << r.err;
    }
}

// Life to start from.
class Life : public Behaviour {
public:
    static void describe(ClassBuilder<Life>&) {}
    // The health fault subtracts one from whatever is stored, so the expected words \"from 100 to
    // 99\" depend on this value being written first.
    void started() override { runtime().prefs().set_int("health_Index", 100); }
};

// Breaks one rule when the player does something: spends cash it does not have on Escape,
// lowers life on a touch, or throws itself to NaN on the wheel.
class Saboteur : public Behaviour {
public:
    std::string fault;
    // Registering the field lets the scene's JSON choose the fault, so one class serves all three
    // cases.
    static void describe(ClassBuilder<Saboteur>& c) { c.field("fault", &Saboteur::fault); }
    void frame() override {
        auto* in = runtime().module<Input>();
        Prefs& p = runtime().prefs();
        // A fixed -1, not a subtraction, keeps the violation's text the same whatever cash was
        // there.
        if (fault == "cash" && in->key_down("Escape")) p.set_int("p_Cash", -1);
        // The empty test must come first, as touches()[0] needs an element. Requiring Began makes
        // a held finger lower life once, not on every frame.
        if (fault == "health" && !in->touches().empty() &&
            in->touches()[0].phase == TouchPhase::Began)
            p.set_int("health_Index", p.get_int("health_Index") - 1);
        // One NaN coordinate is enough; y and z stay finite.
        if (fault == "nan" && in->wheel_delta() != 0)
            object().set_local_position({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    }
};

TEST(Monkey, AFaultUnderInputIsNamedWithItsFrameAndRepeatsWithTheSeed) {
    struct Case {
        const char* fault;
        const char* names;  // what the violation must say
    } cases[] = {
        {"cash", "p_Cash: -1 is below 0"},
        {"health", "health_Index: lowered from 100 to 99"},
        {"nan", "/Fixture/Saboteur: the position is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir("td-monkey-fixture");
        // With a single name in the list, the soak has only the fixture to start.
        dir.write("scenes/scenes.json", R"({"scenes": ["Fixture"]})");
        // Saboteur is a child of Fixture, which gives the path /Fixture/Saboteur that the nan case
        // expects. In these braces a list of key and value pairs becomes an object, and one more
        // pair around it makes an array.
        dir.write("scenes/Fixture.json",
                  Json{{"objects",
                        {{{"name", "Fixture"},
                          {"components", {{{"class", "Life"}}}},
                          {"children",
                           {{{"name", "Saboteur"},
                             {"components", {{{"class", "Saboteur"}, {"fault", c.fault}}}}}}}}}}}
                      .dump());
        MonkeyOptions opt;
        opt.seed = 5;
        // An upper bound, not a length: the random input must trigger the fault sooner, which the
        // check on first.frames below confirms.
        opt.frames = 20000;
        opt.assets = dir.path;
        // The scene names both classes, so they must be in the registry the soak uses to load it.
        opt.register_classes = [](Registry& r) {
            r.add<Saboteur>("Saboteur");
            r.add<Life>("Life");
        };
        MonkeyResult first = run_monkey(opt);
        ASSERT_TRUE(first.problems.empty()) << ::testing::PrintToString(first.problems);
        ASSERT_EQ(first.violations.size(), 1u);
        EXPECT_NE(first.violations[0].find(c.names), std::string::npos) << first.violations[0];
        // rfind with position 0 matches only at the start, so the text must open with the seed and
        // frame needed to repeat the run.
        EXPECT_EQ(first.violations[0].rfind("seed 5, frame ", 0), 0u) << first.violations[0];
        EXPECT_LT(first.frames, opt.frames);
        // The same seed stops on the same frame with the same words.
        EXPECT_EQ(run_monkey(opt).violations, first.violations);
    }
}

TEST(ProfileInvariants, EachRuleIsCaughtOnTheFrameThatBreaksIt) {
    using Entries = std::vector<std::pair<std::string, Prefs::Value>>;
    // Entries of successive looks add up, since a key not written again keeps its value: in the
    // growth case the third look still sees p_Cash at 900.
    struct Case {
        const char* rule;
        std::vector<Entries> frames;  // written before each look
        const char* broken;           // on the last look; "" = nothing
    } cases[] = {
        {"growth is fine",
         {{{"p_Cash", 0}, {"health_Index", 5}, {"level_played", 0}, {"level_Unlocked", 1}},
          {{"p_Cash", 900}, {"health_Index", 6}, {"level_played", 1}, {"level_Unlocked", 9}},
          {{"plane_1", 1}, {"plane_6", 0}, {"Failed", 1}, {"Demo", 1}}},
         ""},
        {"cash below 0", {{{"p_Cash", 10}}, {{"p_Cash", -3}}}, "p_Cash: -3 is below 0"},
        {"life lowered",
         {{{"health_Index", 30000}}, {{"health_Index", 29999}}},
         "health_Index: lowered from 30000 to 29999"},
        {"missions opened lowered",
         {{{"level_played", 2}}, {{"level_played", 1}}},
         "level_played: lowered from 2 to 1"},
        {"unlocked 0", {{{"level_Unlocked", 0}}}, "level_Unlocked: 0 is outside 1..9"},
        {"unlocked 10", {{{"level_Unlocked", 10}}}, "level_Unlocked: 10 is outside 1..9"},
        {"airplane 2", {{{"plane_3", 2}}}, "plane_3: 2 is neither 0 nor 1"},
        {"failed -1", {{{"Failed", -1}}}, "Failed: -1 is neither 0 nor 1"},
        {"demo text", {{{"Demo", std::string("yes")}}}, "Demo: holds the text 'yes'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A fresh profile and fresh rules for each case: shared ones would carry 30000 for
        // health_Index over and report it in a later case.
        auto prefs = Prefs::in_memory();
        ProfileInvariants rules;
        std::vector<std::string> broken;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            for (auto& [key, value] : c.frames[i]) {
                // An entry must hold an int32_t or a text; std::get throws for anything else.
                if (auto* n = std::get_if<int32_t>(&value))
                    prefs->set_int(key, *n);
                else
                    prefs->set_string(key, std::get<std::string>(value));
            }
            // The 9 is the upper limit for level_Unlocked, hence \"outside 1..9\": the growth case
            // reaches 9 and passes, 10 fails.
            broken = rules.check(*prefs, 9);
            // Each look before the last must be quiet, which ties the violation to the frame that
            // caused it: p_Cash at 10 passes, then -3 is reported. front() is evaluated only when
            // the expectation fails, so never on an empty list.
            if (i + 1 < c.frames.size()) {
                EXPECT_TRUE(broken.empty()) << broken.front();
            }
        }
        if (std::string(c.broken).empty()) {
            EXPECT_TRUE(broken.empty()) << ::testing::PrintToString(broken);
        } else {
            // ASSERT, because the next line reads broken[0]. One entry also shows that a bad value
            // sets off no second rule.
            ASSERT_EQ(broken.size(), 1u) << ::testing::PrintToString(broken);
            EXPECT_EQ(broken[0].rfind(c.broken, 0), 0u) << broken[0];
        }
    }
}

TEST(ProfileInvariants, AKeyThatDisappearsCountsAsLowered) {
    auto prefs = Prefs::in_memory();
    ProfileInvariants rules;
    prefs->set_int("level_played", 3);
    prefs->set_int("health_Index", 100);
    // This check must come before the wipe, as it is where the rules learn 3 and 100.
    EXPECT_TRUE(rules.check(*prefs, 9).empty());
    prefs->delete_all();
    // Comparing whole vectors fixes the order too: health_Index comes first although level_played
    // was written first.
    EXPECT_EQ(rules.check(*prefs, 9), (std::vector<std::string>{"health_Index: was 100, now gone",
                                                                "level_played: was 3, now gone"}));
}

}  // namespace
}  // namespace td
