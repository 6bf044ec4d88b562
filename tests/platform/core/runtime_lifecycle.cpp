// Lifecycle hooks of behaviours as the runtime calls them across frames, shows, hides,
// enables and removals.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Writes every hook it receives (but late_frame) into a shared journal.
class Probe : public Behaviour {
public:
    std::string* journal = nullptr;
    static void describe(ClassBuilder<Probe>&) {}

    void created() override { note("created"); }
    void enabled() override { note("enabled"); }
    void disabled() override { note("disabled"); }
    void started() override { note("started"); }
    void frame() override { note("frame"); }
    void destroyed() override { note("destroyed"); }

private:
    void note(const char* what) {
        if (!journal) return;
        if (!journal->empty()) *journal += ' ';
        *journal += what;
    }
};

struct LifecycleCase {
    const char* name;
    bool object_hidden_at_start;  // the object (or its parent, see below) starts inactive
    bool hide_parent;             // the hide/show actions act on the parent, not the object
    bool behaviour_disabled_at_start;
    const char* actions;  // words: step hide show disable enable
    const char* journal;
};

void PrintTo(const LifecycleCase& c, std::ostream* os) {
    *os << c.name;
}

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, HooksComeInOrder) {
    const LifecycleCase& c = GetParam();
    std::string journal;  // outlives the world, whose teardown still calls hooks
    testing::TestWorld w;
    w.registry.add<Probe>("Probe");

    // Built outside the runtime so the start state holds before any hook can run.
    auto parent = std::make_unique<Object>("Parent");
    Object& obj = parent->add_child(std::make_unique<Object>("Thing"));
    Object& switched = c.hide_parent ? *parent : obj;
    auto& probe = obj.add_component<Probe>();
    probe.journal = &journal;
    if (c.behaviour_disabled_at_start) probe.set_enabled(false);
    if (c.object_hidden_at_start) switched.set_active(false);
    w.runtime.add_root(std::move(parent));

    std::istringstream words(c.actions);
    for (std::string a; words >> a;) {
        if (a == "step") w.step();
        if (a == "hide") switched.set_active(false);
        if (a == "show") switched.set_active(true);
        if (a == "disable") probe.set_enabled(false);
        if (a == "enable") probe.set_enabled(true);
    }
    EXPECT_EQ(journal, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, Lifecycle,
    ::testing::Values(
        LifecycleCase{"Shown", false, false, false, "step step",
                      "created enabled started frame frame"},
        LifecycleCase{"DisabledIsCreatedButNotStarted", false, false, true, "step step", "created"},
        LifecycleCase{"EnabledLaterStartsThen", false, false, true, "step enable step step",
                      "created enabled started frame frame"},
        LifecycleCase{"EnableChangesWhileShown", false, false, false,
                      "step disable step enable step",
                      "created enabled started frame disabled enabled frame"},
        LifecycleCase{"HiddenObjectWaitsForShow", true, false, false,
                      "step show step hide step show step",
                      "created enabled started frame disabled enabled frame"},
        LifecycleCase{"HiddenParentCountsAsHidden", true, true, false,
                      "step show step hide step show step",
                      "created enabled started frame disabled enabled frame"},
        LifecycleCase{"ChangesWhileDisabledAreSilent", false, false, true,
                      "hide show hide step show enable step", "created enabled started frame"},
        LifecycleCase{"ShownAndHiddenBeforeAFrameNeverStarts", true, false, false,
                      "show hide step step", "created enabled disabled"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Runtime, RemovalDestroysAtTheEndOfTheFrame) {
    std::string journal;  // outlives the world, whose teardown still calls hooks
    testing::TestWorld w;
    w.registry.add<Probe>("Probe");
    auto tree = std::make_unique<Object>("Parent");
    Object& child = tree->add_child(std::make_unique<Object>("Child"));
    child.add_component<Probe>().journal = &journal;
    Object& parent = w.runtime.add_root(std::move(tree));
    Ref<Object> child_ref(&child);
    w.step();

    w.runtime.remove(parent);
    EXPECT_EQ(journal, "created enabled started frame")
        << "nothing is destroyed before the end of the frame";
    EXPECT_TRUE(child_ref);
    EXPECT_EQ(w.runtime.find("Parent"), nullptr) << "a removed object is not found any more";

    w.step();
    EXPECT_TRUE(journal.ends_with("disabled destroyed")) << journal;
    EXPECT_FALSE(child_ref);
    EXPECT_TRUE(w.runtime.roots().empty());
    w.step();  // nothing left that could be called
}

TEST(Runtime, TimedRemovalWaitsForGameTime) {
    testing::TestWorld w;
    Ref<Object> o(&w.make("Shell"));
    w.runtime.remove(*o, 0.5f);
    w.step_seconds(0.45);
    EXPECT_TRUE(o);
    w.step_seconds(0.1);
    EXPECT_FALSE(o);
}

// Shown as the active flags up the chain tell, after each of a run of hides, shows and moves in
// the tree: the kept answer must follow every change above an object, not just its own.
struct ShownCase {
    const char* name;
    const char* actions;  // words: hide:X show:X under:X:Y (X moves under Y) root:X new:X:Y
};

void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.name;
}

class ShownFollowsTheTree : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownFollowsTheTree, AfterEachChange) {
    testing::TestWorld w;
    std::map<std::string, Object*> by_name;
    Object& a = w.make("A");
    Object& b = w.make(a, "B");
    by_name = {{"A", &a}, {"B", &b}, {"C", &w.make(b, "C")}, {"H", &w.make("H")}};
    by_name["H"]->set_active(false);
    auto walked = [](const Object& o) {
        for (const Object* p = &o; p; p = p->parent())
            if (!p->active_self()) return false;
        return true;
    };
    std::istringstream words(GetParam().actions);
    for (std::string act; words >> act;) {
        std::vector<std::string> part;
        std::istringstream fields(act);
        for (std::string f; std::getline(fields, f, ':');)
            part.push_back(f);
        Object* x = by_name[part[1]];
        if (part[0] == "hide") x->set_active(false);
        if (part[0] == "show") x->set_active(true);
        if (part[0] == "under") x->set_parent(by_name[part[2]]);
        if (part[0] == "root") x->detach();
        if (part[0] == "new") {
            // Built hidden outside the scene, then placed under Y.
            auto o = std::make_unique<Object>(part[1]);
            o->add_child(std::make_unique<Object>(part[1] + "child"));
            o->set_active(false);
            Object& placed = by_name[part[2]]->add_child(std::move(o));
            by_name[part[1]] = &placed;
            by_name[part[1] + "child"] = placed.child(0);
        }
        for (auto& [n, o] : by_name)
            EXPECT_EQ(o->shown(), walked(*o)) << n << " after " << act;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, ShownFollowsTheTree,
    ::testing::Values(ShownCase{"HideAndShowAGrandparent",
                                "hide:A show:A hide:B hide:A show:A show:B"},
                      ShownCase{"MovedUnderAHiddenObjectAndBack",
                                "under:C:H show:H hide:H under:C:B root:B under:B:H root:B"},
                      ShownCase{"HiddenItselfWhileItsParentChanges",
                                "hide:C hide:B show:C show:B under:C:H root:C"},
                      ShownCase{"ATreeBuiltOutsideComesInHidden",
                                "new:N:B show:N hide:A new:M:C show:A show:M under:N:H"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace td
