// Which components the frame's hooks reach: only those whose class has its own version of the
// hook, in order of attachment, as enables, shows, hides and removals leave them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Every call is written to a journal as "name.hook".
struct Journal {
    std::string text;
    void note(const std::string& who, const char* hook) {
        if (!text.empty()) text += ' ';
        text += who + "." + hook;
    }
    std::string take() { return std::exchange(text, {}); }
};

class Probe : public Behaviour {
public:
    Journal* journal = nullptr;
    std::function<void()> on_frame;  // runs inside frame(), after the note
    static void describe(ClassBuilder<Probe>&) {}

    void started() override { note("started"); }
    void physics_step() override { note("physics_step"); }
    void frame() override {
        note("frame");
        if (on_frame) on_frame();
    }
    void late_frame() override { note("late_frame"); }

private:
    void note(const char* hook) {
        if (journal) journal->note(object().name, hook);
    }
};

// Overrides nothing the frame calls.
class Quiet : public Behaviour {
public:
    static void describe(ClassBuilder<Quiet>&) {}
    void enabled() override {}
};

// Only frame(), and a registered subclass that inherits it.
class Ticker : public Behaviour {
public:
    Journal* journal = nullptr;
    void frame() override { journal->note(object().name, "frame"); }
};
class SubTicker : public Ticker {
public:
    static void describe(ClassBuilder<SubTicker>&) {}
};

class Drawer : public Behaviour {
public:
    static void describe(ClassBuilder<Drawer>&) {}
    void overlay(Overlay&) override {}
};

constexpr float kFixed = Time::kFixedStep;  // one physics step per frame

TEST(FrameHooks, TheMaskNamesTheHooksAClassOverrides) {
    struct Case {
        const char* name;
        HookMask got;
        HookMask want;
    };
    const HookMask all_four = HookMask(Hook::Started) | HookMask(Hook::PhysicsStep) |
                              HookMask(Hook::Frame) | HookMask(Hook::LateFrame);
    const Case cases[] = {
        {"Component", hooks_of<Component>(), 0},
        {"Quiet", hooks_of<Quiet>(), 0},
        {"Probe", hooks_of<Probe>(), all_four},
        {"SubTicker inherits frame", hooks_of<SubTicker>(), HookMask(Hook::Frame)},
        {"Drawer", hooks_of<Drawer>(), HookMask(Hook::Overlay)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(c.got), int(c.want)) << c.name;

    Registry reg;
    EXPECT_EQ(int(reg.add<SubTicker>("SubTicker").hooks), int(HookMask(Hook::Frame)));
    EXPECT_EQ(int(reg.add<Quiet>("Quiet").hooks), 0);
}

// Modules are called in the phases their class overrides, in the order added; one handed over
// as a base still gets the phases its own class overrides.
class PhaseProbe : public Module {
public:
    Journal* journal = nullptr;
    std::string name;
    void input_phase(Runtime&) override { journal->note(name, "input"); }
    void draw_phase(Runtime&) override { journal->note(name, "draw"); }
};
class FullProbe : public PhaseProbe {
public:
    void physics_phase(Runtime&, float) override { journal->note(name, "physics"); }
    void animation_phase(Runtime&) override { journal->note(name, "animation"); }
    void end_phase(Runtime&) override { journal->note(name, "end"); }
};

TEST(FrameHooks, ModulesRunInThePhasesTheyOverride) {
    static_assert(phases_of<PhaseProbe>() == (PhaseMask(Phase::Input) | PhaseMask(Phase::Draw)));
    static_assert(phases_of<FullProbe>() == kAllPhases);
    Journal journal;
    testing::TestWorld w;
    auto add = [&](std::unique_ptr<PhaseProbe> m, const char* name) {
        m->journal = &journal;
        m->name = name;
        w.runtime.add_module(std::move(m));
    };
    add(std::make_unique<PhaseProbe>(), "a");
    add(std::make_unique<FullProbe>(), "b");  // as a PhaseProbe
    w.step(1, 1.0f / 50.0f);                  // one physics step
    EXPECT_EQ(journal.take(), "a.input b.input b.physics b.animation a.draw b.draw b.end");
}

TEST(FrameHooks, InheritedAndUnregisteredHooksStillRun) {
    Journal j;
    testing::TestWorld w;
    w.registry.add<SubTicker>("SubTicker");
    w.registry.add<Quiet>("Quiet");
    w.make("Q").add_component<Quiet>();
    w.make("Sub").add_component<SubTicker>().journal = &j;  // frame() comes from its base
    w.make("Plain").add_component<Ticker>().journal = &j;   // not registered: every hook runs
    w.step();
    w.step();
    EXPECT_EQ(j.take(), "Sub.frame Plain.frame Sub.frame Plain.frame");
}

TEST(FrameHooks, CallsKeepTheOrderOfAttachment) {
    Journal j;
    testing::TestWorld w;
    w.registry.add<Probe>("Probe");
    w.registry.add<Quiet>("Quiet");
    Object& a = w.make("A");
    auto& pa = a.add_component<Probe>();
    auto& pb = w.make("B").add_component<Probe>();
    w.make("N").add_component<Quiet>();
    auto& pc = w.make("C").add_component<Probe>();
    for (Probe* p : {&pa, &pb, &pc})
        p->journal = &j;

    // Enabled in another order than attached: started and called in attachment order all the
    // same.
    pb.set_enabled(false);
    pc.set_enabled(false);
    w.step(1, kFixed);
    EXPECT_EQ(j.take(), "A.started A.physics_step A.frame A.late_frame");
    pc.set_enabled(true);
    pb.set_enabled(true);
    w.step(1, kFixed);
    EXPECT_EQ(j.take(),
              "B.started C.started A.physics_step B.physics_step C.physics_step A.frame B.frame "
              "C.frame A.late_frame B.late_frame C.late_frame");

    // Hidden and shown again: back in its place, not at the end.
    a.set_active(false);
    w.step(1, kFixed);
    EXPECT_EQ(j.take(), "B.physics_step C.physics_step B.frame C.frame B.late_frame C.late_frame");
    a.set_active(true);
    w.step(1, kFixed);
    EXPECT_EQ(j.take(),
              "A.physics_step B.physics_step C.physics_step A.frame B.frame C.frame A.late_frame "
              "B.late_frame C.late_frame");
}

TEST(FrameHooks, ChangesMadeByAnEarlierHookCountAtOnce) {
    Journal j;
    testing::TestWorld w;
    w.registry.add<Probe>("Probe");
    auto& pa = w.make("A").add_component<Probe>();
    auto& pb = w.make("B").add_component<Probe>();
    auto& pc = w.make("C").add_component<Probe>();
    Object& d = w.make("D");
    auto& pd = d.add_component<Probe>();
    for (Probe* p : {&pa, &pb, &pc, &pd})
        p->journal = &j;
    w.step(1, kFixed);
    pc.set_enabled(false);
    j.take();

    // A turns B off, C (started before) back on, removes D and adds E: B misses this frame, C
    // is called in its place, D (removed at the end of the frame) still sees it out, E waits
    // for its start.
    bool done = false;
    pa.on_frame = [&] {
        if (std::exchange(done, true)) return;
        pb.set_enabled(false);
        pc.set_enabled(true);
        w.runtime.remove(d);
        w.make("E").add_component<Probe>().journal = &j;
    };
    w.step(1, kFixed);
    EXPECT_EQ(j.take(),
              "A.physics_step B.physics_step D.physics_step A.frame C.frame D.frame A.late_frame "
              "C.late_frame D.late_frame");
    w.step(1, kFixed);
    EXPECT_EQ(j.take(),
              "E.started A.physics_step C.physics_step E.physics_step A.frame C.frame E.frame "
              "A.late_frame C.late_frame E.late_frame");
    EXPECT_EQ(w.runtime.find("D"), nullptr);
}

}  // namespace
}  // namespace td
