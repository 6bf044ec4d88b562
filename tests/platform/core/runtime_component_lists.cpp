// Per-class component lists and the moves the runtime collects for watched objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Builds small object trees in a TestWorld and compares the runtime's lists with the names
// expected after each change. A component counts as shown while its object and the parents above
// it are active, and as live when it is enabled as well. Moves are collected for watched objects,
// also when a parent is what moved, and take_moved_objects hands over the list and empties it, so
// each check sees the moves since the take before. Removal takes effect at the end of a frame,
// hence the step after a remove.
struct Part : Component {};
struct Wheel : Part {};
struct Other : Component {};

template <class T>
std::vector<std::string> names(const std::vector<T*>& v) {
    // Keeps the order of the list, so the comparisons below also check the order of the
    // components.
    std::vector<std::string> out;
    for (T* c : v)
        out.push_back(c->object().name);
    return out;
}

TEST(ComponentLists, FollowAttachShowHideDisableAndRemove) {
    testing::TestWorld w;
    Object& a = w.make("A");
    a.add_component<Part>();
    // The list is gathered on first use, then kept as components come and go.
    EXPECT_EQ(names(w.runtime.live_components_of<Part>()), (std::vector<std::string>{"A"}));
    // Comes after the list was first gathered, so its Wheel must be added to the kept list.
    Object& b = w.make("B");
    b.add_component<Wheel>();  // a subclass counts
    b.add_component<Other>();
    Object& c = w.make(b, "C");
    auto& c_part = c.add_component<Part>();
    EXPECT_EQ(names(w.runtime.live_components_of<Part>()),
              (std::vector<std::string>{"A", "B", "C"}));

    b.set_active(false);  // hides C too
    EXPECT_EQ(names(w.runtime.live_components_of<Part>()), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(w.runtime.shown_components_of<Part>().size() == 1);
    b.set_active(true);
    c_part.set_enabled(false);  // not live, still shown
    EXPECT_EQ(names(w.runtime.live_components_of<Part>()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(w.runtime.shown_components_of<Part>()),
              (std::vector<std::string>{"A", "B", "C"}));

    // C goes with its parent, so neither list may still hold it.
    w.runtime.remove(b);
    w.step(1);  // removed at the end of the frame: gone from the lists, not dangling
    EXPECT_EQ(names(w.runtime.live_components_of<Part>()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(names(w.runtime.shown_components_of<Part>()), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(w.runtime.live_components_of<Other>().empty());
}

TEST(ComponentLists, AVisitSeesTheLiveOnesAsItBeganAndSkipsTheDestroyed) {
    testing::TestWorld w;
    Part& first = w.make("First").add_component<Part>();
    Part& off = w.make("Off").add_component<Part>();
    off.set_enabled(false);
    Object& kept = w.make("Kept");
    kept.keep_across_loads = true;
    kept.add_component<Part>();
    w.make("Cleared").add_component<Part>();

    std::vector<std::string> seen;
    w.runtime.visit_live<Part>([&](Part& p) {
        seen.push_back(p.object().name);
        // Only the first visit changes the scene. Its name is stored before the clear, as First is
        // not marked to be kept either.
        if (&p != &first) return;
        off.set_enabled(true);    // turns live during the visit: waits for the next one
        w.runtime.clear_scene();  // frees "Cleared" before it is reached; "Kept" survives
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"First", "Kept"}));
}

TEST(MoveTracking, ParentsMovesReachWatchedChildrenOnceEach) {
    testing::TestWorld w;
    Object& parent = w.make("Parent");
    Object& child = w.make(parent, "Child");
    Object& idle = w.make("Idle");
    child.set_watch_moves(true);
    idle.set_watch_moves(true);
    // Drops what the set-up may have reported, so that the later takes hold the tested moves
    // alone.
    w.runtime.take_moved_objects();

    const uint64_t v = child.world_version();
    parent.set_local_position({1, 0, 0});
    parent.set_local_euler({0, 90, 0});
    // The version counts both changes of the parent, while the list below holds the child once.
    EXPECT_EQ(child.world_version(), v + 2);
    EXPECT_EQ(child.transform_version(), 0u);  // its own transform did not change
    auto moved = w.runtime.take_moved_objects();
    EXPECT_EQ(moved, (std::vector<Object*>{&child}));  // listed once, the idle one not at all
    EXPECT_TRUE(w.runtime.take_moved_objects().empty());

    // A change of parent moves it in the world even with the same local transform.
    child.set_parent(&idle, false);
    EXPECT_EQ(w.runtime.take_moved_objects(), (std::vector<Object*>{&child}));

    // A listed object that is removed leaves the list.
    child.set_local_position({0, 1, 0});
    // The move just made has put the child on the list, which hands out plain pointers; an entry
    // left there would outlive its object.
    w.runtime.remove(child);
    w.step(1);
    EXPECT_TRUE(w.runtime.take_moved_objects().empty());
}

TEST(MoveTracking, WatchedObjectsDeepInATreeAreReportedOncePerMoveWhereverTheTreeGoes) {
    testing::TestWorld w;
    Object& top = w.make("Top");
    Object& mid = w.make(top, "Mid");
    Object& leaf = w.make(mid, "Leaf");
    Object& other = w.make("Other");
    leaf.set_watch_moves(true);
    other.set_watch_moves(true);
    w.runtime.take_moved_objects();
    // Filled by the step that builds the subtree and used by the last one; the steps capture it by
    // reference, so it has to outlive them.
    Object* kid = nullptr;  // of a subtree built aside

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> want;  // by name, in order
    };
    // The steps share one tree and run in order, each starting from what the one before left, so
    // moving or dropping one can change what the later ones should expect. Top and Mid are not
    // watched and so are missing from the names, though they move too.
    const std::vector<Step> steps = {
        {"the top moves",
         [&] {
             top.set_local_position({1, 0, 0});
         },
         {"Leaf"}},
        {"two moves, one report",
         [&] {
             top.set_local_position({2, 0, 0});
             mid.set_local_euler({0, 10, 0});
         },
         {"Leaf"}},
        {"an unwatched leaf is not reported",
         [&] {
             leaf.set_watch_moves(false);
             top.set_local_position({3, 0, 0});
         },
         {}},
        {"watched again, it follows its middle to another parent",
         [&] {
             leaf.set_watch_moves(true);
             mid.set_parent(&other, false);
         },
         {"Leaf"}},
        {"the new parent's moves reach it",
         [&] {
             other.set_local_position({0, 1, 0});
         },
         {"Other", "Leaf"}},
        {"the old top's no longer do",
         [&] {
             top.set_local_position({4, 0, 0});
         },
         {}},
        {"unwatched while listed, it is still reported this once",
         [&] {
             // The order matters: the move lists Leaf first, and unwatching does not take it off
             // again.
             other.set_local_position({0, 2, 0});
             leaf.set_watch_moves(false);
         },
         {"Other", "Leaf"}},
        {"and not after",
         [&] {
             other.set_local_position({0, 3, 0});
         },
         {"Other"}},
        {"a subtree built aside brings its watched child",
         [&] {
             auto sub = std::make_unique<Object>("Sub");
             kid = &sub->add_child(std::make_unique<Object>("Kid"));
             // Set while Sub is outside the world, so the watch has to take effect when add_child
             // brings the subtree in.
             kid->set_watch_moves(true);
             other.add_child(std::move(sub));
             // Leaf still hangs below Other but was unwatched two steps earlier, so Kid is the
             // only one below it to be named.
             other.set_local_position({0, 4, 0});
         },
         {"Other", "Kid"}},
        {"a removed one leaves the reports",
         [&] {
             // Removes Sub and Kid with it; after the step kid points to a freed object and is not
             // used again.
             w.runtime.remove(*kid->parent());
             w.step(1);
             other.set_local_position({0, 5, 0});
         },
         {"Other"}},
    };
    for (const Step& s : steps) {
        s.act();
        std::vector<std::string> got;
        for (Object* o : w.runtime.take_moved_objects())
            got.push_back(o->name);
        EXPECT_EQ(got, s.want) << s.what;
    }
}

}  // namespace
}  // namespace td
