// Per-class component lists and the moves the runtime collects for watched objects.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

struct Part : Component {};
struct Wheel : Part {};
struct Other : Component {};

template <class T>
std::vector<std::string> names(const std::vector<T*>& v) {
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

    w.runtime.remove(b);
    w.step(1);  // removed at the end of the frame: gone from the lists, not dangling
    EXPECT_EQ(names(w.runtime.live_components_of<Part>()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(names(w.runtime.shown_components_of<Part>()), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(w.runtime.live_components_of<Other>().empty());
}

TEST(MoveTracking, ParentsMovesReachWatchedChildrenOnceEach) {
    testing::TestWorld w;
    Object& parent = w.make("Parent");
    Object& child = w.make(parent, "Child");
    Object& idle = w.make("Idle");
    child.set_watch_moves(true);
    idle.set_watch_moves(true);
    w.runtime.take_moved_objects();

    const uint64_t v = child.world_version();
    parent.set_local_position({1, 0, 0});
    parent.set_local_euler({0, 90, 0});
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
    w.runtime.remove(child);
    w.step(1);
    EXPECT_TRUE(w.runtime.take_moved_objects().empty());
}

}  // namespace
}  // namespace td
