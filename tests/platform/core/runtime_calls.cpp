// Delayed calls, messages and routines: the three ways behaviours act later or elsewhere.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Counts the operations called on it; `sink` outlives the behaviour.
class Caller : public Behaviour {
public:
    int ticks = 0;
    int tocks = 0;
    int64_t tick_frame = -1;  // frame of the last tick
    int* sink = nullptr;

    static void describe(ClassBuilder<Caller>& c) {
        c.op("tick", &Caller::tick);
        c.op("tock", &Caller::tock);
    }
    void tick() {
        ++ticks;
        tick_frame = time().frame;
        if (sink) ++*sink;
    }
    void tock() { ++tocks; }
    void unregistered() {}
};

// A world with one object that carries a behaviour of class B.
template <class B>
struct WorldWith : ::testing::Test {
    testing::TestWorld w;
    Object* obj = nullptr;
    B* behaviour = nullptr;
    WorldWith(const char* class_name, const char* object_name) {
        w.registry.add<B>(class_name);
        obj = &w.make(object_name);
        behaviour = &obj->add_component<B>();
    }
};

struct WorldWithCaller : WorldWith<Caller> {
    WorldWithCaller() : WorldWith("Caller", "Clock") {}
    Caller* caller = behaviour;
};

// ---- delayed calls -------------------------------------------------------------------------

struct ScaleCase {
    float time_scale;
    int64_t fires_at_frame;  // -1: never within 3 s of real time
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << "time scale " << c.time_scale;
}

class DelayedCallScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DelayedCallScale, RunsOnGameTime) {
    testing::TestWorld w;
    w.registry.add<Caller>("Caller");
    auto& caller = w.make("Clock").add_component<Caller>();
    w.runtime.time().time_scale = GetParam().time_scale;
    caller.invoke("tick", 0.5f);
    w.step_seconds(3.0);
    EXPECT_EQ(caller.tick_frame, GetParam().fires_at_frame);
    EXPECT_EQ(caller.ticks, GetParam().fires_at_frame < 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Runtime, DelayedCallScale,
                         ::testing::Values(ScaleCase{1.0f, 30},    // 0.5 s at 60 frames/s
                                           ScaleCase{0.5f, 60},    // twice as long
                                           ScaleCase{0.0f, -1}));  // game time stands still

TEST_F(WorldWithCaller, RepeatingCallsOfOneNameAddUpAndCancelTogether) {
    caller->invoke_repeating("tick", 0.1f, 0.1f);
    caller->invoke_repeating("tick", 0.1f, 0.1f);
    caller->invoke("tock", 1.0f);
    w.step_seconds(0.35);
    EXPECT_EQ(caller->ticks, 6);
    EXPECT_TRUE(caller->is_invoking("tick"));

    caller->cancel_invoke("tick");
    EXPECT_FALSE(caller->is_invoking("tick"));
    EXPECT_TRUE(caller->is_invoking("tock")) << "cancel by name leaves other names alone";
    w.step_seconds(1.0);
    EXPECT_EQ(caller->ticks, 6);
    EXPECT_EQ(caller->tocks, 1);
    EXPECT_FALSE(caller->is_invoking("tock")) << "a one-off call is no longer pending once run";
}

// Calls due in one frame run by due time, then in the order they were scheduled; one that an
// earlier call of the frame cancels does not run, and one it schedules waits a frame.
class Journal : public Behaviour {
public:
    std::vector<std::string> runs;
    int64_t late_frame = -1;
    static void describe(ClassBuilder<Journal>& c) {
        c.op("a", &Journal::a);
        c.op("b", &Journal::b);
        c.op("c", &Journal::c);
        c.op("late", &Journal::late);
    }
    void a() {
        runs.push_back("a");
        cancel_invoke("c");
        invoke("late", 0);
    }
    void b() { runs.push_back("b"); }
    void c() { runs.push_back("c"); }
    void late() {
        runs.push_back("late");
        late_frame = time().frame;
    }
};

TEST(DelayedCallOrder, SameFrameCallsRunByDueThenScheduleOrder) {
    testing::TestWorld w;
    w.registry.add<Journal>("Journal");
    auto& j = w.make("Clock").add_component<Journal>();
    j.invoke("b", 0.03f);
    j.invoke("c", 0.031f);  // cancelled by a, due after it in the same frame
    j.invoke("b", 0.02f);   // due earlier than the first b
    j.invoke("a", 0.02f);   // as early, scheduled later
    w.step(2);              // 1/30 s: all four are due in the second frame
    EXPECT_EQ(j.runs, (std::vector<std::string>{"b", "a", "b"}));
    const int64_t frame = w.runtime.time().frame;
    w.step();
    EXPECT_EQ(j.runs.back(), "late");
    EXPECT_EQ(j.late_frame, frame + 1);
}

// A behaviour that keeps far more calls pending than a frame runs, and cancels most of them:
// the others still run by due time, each once, and only they are counted.
TEST(DelayedCallOrder, CallsLeftBetweenManyCancelledOnesRunInOrder) {
    testing::TestWorld w;
    w.registry.add<Journal>("Journal");
    auto& j = w.make("Clock").add_component<Journal>();
    std::vector<std::string> expected;
    for (int k = 0; k < 150; ++k) {
        const float t = 0.01f * float(k + 1);
        j.invoke(k % 2 ? "b" : "late", t);
        j.invoke("c", t + 0.001f);  // cancelled below, between the others
        expected.push_back(k % 2 ? "b" : "late");
    }
    EXPECT_EQ(w.runtime.delayed_calls().size(), 300u);
    j.cancel_invoke("c");
    EXPECT_EQ(w.runtime.delayed_calls().size(), 150u);
    EXPECT_FALSE(j.is_invoking("c"));
    // Due before every pending one, and among them.
    j.invoke("b", 0.001f);
    j.invoke("late", 0.505f);
    expected.insert(expected.begin(), "b");
    expected.insert(expected.begin() + 51, "late");
    EXPECT_EQ(w.runtime.delayed_calls().size(), 152u);
    w.step_seconds(3.0);
    EXPECT_EQ(j.runs, expected);
    EXPECT_EQ(w.runtime.delayed_calls().size(), 0u);
}

// A call can schedule one due before the calls the frame has still to run: those run, the new
// one waits a frame; a repeating call that cancels itself while running does not come again.
class Planner : public Behaviour {
public:
    std::vector<std::string> runs;
    static void describe(ClassBuilder<Planner>& c) {
        c.op("first", &Planner::first);
        c.op("second", &Planner::second);
        c.op("early", &Planner::early);
        c.op("last", &Planner::last);
        c.op("once_more", &Planner::once_more);
    }
    void first() {
        runs.push_back("first");
        invoke("early", -0.003f);  // due between "second", still to run, and "once_more"
    }
    void second() { runs.push_back("second"); }
    void early() { runs.push_back("early"); }
    void last() { runs.push_back("last"); }
    void once_more() {
        runs.push_back("once_more");
        cancel_invoke("once_more");
    }
};

TEST(DelayedCallOrder, ACallScheduledBeforeTheRestOfTheFrameWaitsAndTheRestRuns) {
    testing::TestWorld w;
    w.registry.add<Planner>("Planner");
    auto& p = w.make("Plan").add_component<Planner>();
    p.invoke("last", 1.0f);  // keeps a call behind the one "first" schedules
    p.invoke("first", 0.01f);
    p.invoke("second", 0.012f);
    p.invoke_repeating("once_more", 0.016f, 0.001f);
    w.step();
    EXPECT_EQ(p.runs, (std::vector<std::string>{"first", "second", "once_more"}));
    w.step();
    EXPECT_EQ(p.runs.back(), "early");
    w.step_seconds(1.0);
    EXPECT_EQ(p.runs, (std::vector<std::string>{"first", "second", "once_more", "early", "last"}));
}

TEST_F(WorldWithCaller, CallsKeepRunningWhileHidden) {
    caller->invoke_repeating("tick", 0.1f, 0.1f);
    obj->set_active(false);
    w.step_seconds(0.35);
    EXPECT_EQ(caller->ticks, 3);
}

TEST_F(WorldWithCaller, CallsDieWithTheirObject) {
    int fired = 0;
    caller->sink = &fired;
    caller->invoke_repeating("tick", 0.1f, 0.1f);
    w.step_seconds(0.15);
    ASSERT_EQ(fired, 1);
    w.runtime.remove(*obj);
    w.step_seconds(1.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(w.runtime.delayed_calls().size(), 0u);
}

// The allocator tends to hand a new behaviour the address of the one just freed: it must not
// inherit that one's calls, whichever address it gets.
TEST_F(WorldWithCaller, ABehaviourInTheRemovedOnesPlaceStartsWithoutItsCalls) {
    caller->invoke_repeating("tick", 0.1f, 0.1f);
    caller->invoke("tock", 0.5f);
    w.runtime.remove(*obj);
    w.step();
    Caller& next = w.make("Clock").add_component<Caller>();
    EXPECT_FALSE(next.is_invoking("tick"));
    EXPECT_EQ(w.runtime.delayed_calls().size(), 0u);
    next.invoke("tock", 0.1f);
    EXPECT_EQ(w.runtime.delayed_calls().size(), 1u);
    w.step_seconds(1.0);
    EXPECT_EQ(next.ticks, 0);
    EXPECT_EQ(next.tocks, 1);
    EXPECT_FALSE(next.is_invoking("tock"));
}

// Behaviours that come and go by the hundred leave nothing behind, and one that stays keeps
// its calls through the sweeps of the gone ones.
TEST_F(WorldWithCaller, CallsOfManyRemovedBehavioursAreDroppedAndTheLivingOnesRun) {
    caller->invoke_repeating("tick", 0.1f, 0.1f);
    for (int round = 0; round < 200; ++round) {
        Object& o = w.make("Passer");
        o.add_component<Caller>().invoke("tock", 0.5f);
        w.runtime.remove(o);
        w.step();
        caller->invoke("tock", 10.0f);
        caller->cancel_invoke("tock");
    }
    EXPECT_EQ(w.runtime.delayed_calls().size(), 1u);
    const int ticks = caller->ticks;
    w.step_seconds(0.5);
    EXPECT_EQ(caller->ticks, ticks + 5);
    EXPECT_EQ(caller->tocks, 0);
}

// Of the same size as Caller, so it may well get the removed one's address: its own "tick"
// must run, not the one of the class that was there before.
class Tally : public Behaviour {
public:
    int ticks = 0;
    int counted = 0;
    int64_t unused = 0;
    int* sink = nullptr;
    static void describe(ClassBuilder<Tally>& c) {
        c.op("tick", &Tally::tick);
        c.op("count", &Tally::count);
    }
    void tick() { counted += 10; }
    void count(int n) { counted += n; }
};
static_assert(sizeof(Tally) == sizeof(Caller));

TEST_F(WorldWithCaller, AnotherClassInTheRemovedOnesPlaceRunsItsOwnOperation) {
    w.registry.add<Tally>("Tally");
    caller->invoke("tick", 0.1f);
    w.runtime.remove(*obj);
    w.step();
    Tally& next = w.make("Counter").add_component<Tally>();
    next.invoke("tick", 0.1f);
    w.step_seconds(0.5);
    EXPECT_EQ(next.counted, 10);
}

TEST_F(WorldWithCaller, AnOperationThatTakesAnArgumentIsReportedWhenItsTimeComes) {
    w.registry.add<Tally>("Tally");
    Tally& t = w.make("Counter").add_component<Tally>();
    t.invoke("count", 0.1f);
    w.step_seconds(0.5);
    EXPECT_EQ(t.counted, 0);
    EXPECT_TRUE(w.log.contains("delayed call: Tally.count takes an int, not nothing"));
}

TEST_F(WorldWithCaller, UnknownOperationIsReportedWithTheClass) {
    caller->invoke("tik", 0.1f);
    EXPECT_FALSE(caller->is_invoking("tik"));
    EXPECT_TRUE(w.log.contains("Caller: delayed call of unknown operation 'tik'"));
}

TEST_F(WorldWithCaller, ACallByMemberRunsTheRegisteredOperation) {
    caller->invoke(&Caller::tick, 0.1f);
    caller->invoke_repeating(&Caller::tock, 0.1f, 0.1f);
    EXPECT_TRUE(caller->is_invoking(&Caller::tick));
    w.step_seconds(0.35);
    EXPECT_EQ(caller->ticks, 1);
    EXPECT_EQ(caller->tocks, 3);
    caller->cancel_invoke(&Caller::tock);
    EXPECT_FALSE(caller->is_invoking("tock"));
}

TEST_F(WorldWithCaller, ACallOfAMemberTheClassDidNotRegisterIsReported) {
    caller->invoke(&Caller::unregistered, 0.1f);
    EXPECT_FALSE(caller->is_invoking(&Caller::unregistered));
    EXPECT_TRUE(w.log.contains("Caller: delayed call of an operation its class did not register"));
}

// ---- messages ------------------------------------------------------------------------------

class Receiver : public Behaviour {
public:
    int pings = 0;
    int sum = 0;
    static void describe(ClassBuilder<Receiver>& c) {
        c.op("ping", &Receiver::ping);
        c.op("add", &Receiver::add);
    }
    void ping() { ++pings; }
    void add(int n) { sum += n; }
};

class Deaf : public Behaviour {
public:
    static void describe(ClassBuilder<Deaf>&) {}
};

TEST(Runtime, MessagesReachTheObjectAndItsShownDescendantsOnly) {
    testing::TestWorld w;
    w.registry.add<Receiver>("Receiver");
    w.registry.add<Deaf>("Deaf");
    //  Top            (Receiver, Deaf)
    //    Child        (Receiver)
    //      Grandchild (Receiver)
    //    Off          inactive (Receiver)
    //      Under      (Receiver)
    //    Plain        (Deaf only)
    //  Other          (Receiver), another root
    Object& top = w.make("Top");
    Object& child = w.make(top, "Child");
    Object& grand = w.make(child, "Grandchild");
    Object& off = w.make(top, "Off");
    Object& under = w.make(off, "Under");
    Object& plain = w.make(top, "Plain");
    Object& other = w.make("Other");
    for (Object* o : {&top, &child, &grand, &off, &under, &other})
        o->add_component<Receiver>();
    top.add_component<Deaf>();
    plain.add_component<Deaf>();
    off.set_active(false);
    auto pings = [&](Object& o) { return o.get_component<Receiver>()->pings; };

    w.runtime.send_message(top, "ping");
    EXPECT_EQ(pings(top), 1);
    EXPECT_EQ(pings(child), 1);
    EXPECT_EQ(pings(grand), 1);
    EXPECT_EQ(pings(off), 0);
    EXPECT_EQ(pings(under), 0);
    EXPECT_EQ(pings(other), 0);

    // Sent to a hidden object, the object itself hears it; its children are hidden too.
    w.runtime.send_message(off, "ping");
    EXPECT_EQ(pings(off), 1);
    EXPECT_EQ(pings(under), 0);

    // With an argument, and to an object nobody listens on.
    w.runtime.send_message(child, "add", 4);
    EXPECT_EQ(child.get_component<Receiver>()->sum, 4);
    EXPECT_EQ(grand.get_component<Receiver>()->sum, 4);
    w.runtime.send_message(plain, "ping");
    for (auto& l : w.log.lines())
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// ---- routines ------------------------------------------------------------------------------

class Runner : public Behaviour {
public:
    int stage = 0;
    int frames = 0;
    float wait = 0.5f;
    static void describe(ClassBuilder<Runner>&) {}

    Routine staged() {
        stage = 1;
        co_await next_frame();
        stage = 2;
        co_await seconds(wait);
        stage = 3;
    }
    Routine counting() {
        for (;;) {
            ++frames;
            co_await next_frame();
        }
    }
};

struct WorldWithRunner : WorldWith<Runner> {
    WorldWithRunner() : WorldWith("Runner", "Runner") {}
    Runner* runner = behaviour;
};

TEST_F(WorldWithRunner, WaitsAFrameThenSeconds) {
    w.step();
    runner->start_routine(runner->staged());
    EXPECT_EQ(runner->stage, 1) << "a routine runs up to its first wait at once";
    w.step();
    EXPECT_EQ(runner->stage, 2);
    w.step_seconds(0.45);
    EXPECT_EQ(runner->stage, 2);
    w.step_seconds(0.1);
    EXPECT_EQ(runner->stage, 3);
}

TEST_F(WorldWithRunner, PausesWhileHidden) {
    runner->start_routine(runner->counting());
    w.step(4);
    ASSERT_EQ(runner->frames, 5);
    obj->set_active(false);
    w.step(10);
    EXPECT_EQ(runner->frames, 5);
    obj->set_active(true);
    w.step();
    EXPECT_EQ(runner->frames, 6);
}

TEST_F(WorldWithRunner, AWaitForSecondsDoesNotRunDownWhileHidden) {
    runner->wait = 1.0f;
    runner->start_routine(runner->staged());
    w.step();
    ASSERT_EQ(runner->stage, 2);
    w.step_seconds(0.5);
    obj->set_active(false);
    w.step_seconds(2.0);
    obj->set_active(true);
    w.step_seconds(0.4);
    EXPECT_EQ(runner->stage, 2) << "half of the wait is still to go";
    w.step_seconds(0.2);
    EXPECT_EQ(runner->stage, 3);
}

TEST_F(WorldWithRunner, StopAllEndsOnlyThisBehavioursRoutines) {
    auto& other = w.make("Other").add_component<Runner>();
    runner->start_routine(runner->counting());
    runner->start_routine(runner->staged());
    other.start_routine(other.counting());
    w.step();
    runner->stop_all_routines();
    w.step_seconds(1.0);
    EXPECT_EQ(runner->frames, 2);
    EXPECT_EQ(runner->stage, 2);
    EXPECT_GT(other.frames, 50);
}

TEST_F(WorldWithRunner, RoutinesDieWithTheirObject) {
    runner->start_routine(runner->counting());
    w.step();
    w.runtime.remove(*obj);
    w.step(3);  // would resume a freed behaviour if the routine outlived it
    EXPECT_TRUE(w.runtime.roots().empty());
}

}  // namespace
}  // namespace td
