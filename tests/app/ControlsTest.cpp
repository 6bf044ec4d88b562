// Keyboard and gamepad on the touch controls, without a window: keys become virtual fingers on
// the HUD's controls, and only on controls that are shown.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

#include "app/Controls.h"
#include "game/flight/Aircraft_Handle.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/register.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Stands in for game code behind the gear control. The widget reaches press() through a Binding
// that names the class and the op as strings, so the names registered here and in Hud must match
// those in the binding.
class Counter : public Behaviour {
public:
    int presses = 0;
    void press() { ++presses; }
    static void describe(ClassBuilder<Counter>& c) { c.op("press", &Counter::press); }
};

// A small HUD run by the real Input and UiSystem modules. Keys go to Controls, which puts virtual
// fingers into Input; UiSystem then routes those to the widgets, so the tests check what a control
// did and not just which finger was sent. The raw pointers refer to objects that live in the world
// w.
struct Hud {
    testing::TestWorld w;
    Input* input = nullptr;
    Object* hud = nullptr;
    Object* joystick = nullptr;
    Slider* throttle = nullptr;
    Counter* gear = nullptr;
    Controls controls{paths()};

    // Static because it initialises the controls member before the constructor body runs, when no
    // object exists yet. The paths must match the names given to the objects below; the joystick
    // keeps its default path, /HUD/Joystick.
    static ControlPaths paths() {
        ControlPaths p;
        p.throttle = "/HUD/Throttle";
        p.gear = "/HUD/Gear";
        return p;
    }

    Hud() {
        register_ui(w.registry);
        w.registry.add<Aircraft_Handle>("Aircraft_Handle");
        w.registry.add<Counter>("Counter");
        install_ui(w.runtime);
        input = w.runtime.module<Input>();
        // Aircraft_Handle::position is static and so outlives any one Hud; class-level state is
        // reset here, before the objects are made.
        w.registry.reset_class_values();

        hud = &w.make("HUD");
        hud->add_component<Canvas>();
        joystick = &w.make(*hud, "Joystick");
        joystick->add_component<ScreenImage>();
        joystick->add_component<Aircraft_Handle>();

        Object& t = w.make(*hud, "Throttle");
        auto& rect = t.add_component<RectTransform>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        // Both anchors sit at the lower-left corner, so these are plain offsets from it, and the
        // 300-unit height is the slider's travel.
        rect.anchoredPosition = {100, 300};
        rect.sizeDelta = {40, 300};
        t.add_component<Image>();
        throttle = &t.add_component<Slider>();
        throttle->direction = SliderDirection::BottomToTop;

        Object& g = w.make(*hud, "Gear");
        auto& gr = g.add_component<RectTransform>();
        gr.anchorMin = gr.anchorMax = {0, 0};
        gr.anchoredPosition = {300, 100};
        gr.sizeDelta = {80, 80};
        g.add_component<Image>();
        gear = &g.add_component<Counter>();
        auto& pe = g.add_component<PointerEvents>();
        Binding b;
        b.target = &g;
        b.cls = "Counter";
        b.op = "press";
        // Bound to pointer down, so presses counts fingers landing on the gear; lifting one adds
        // nothing.
        pe.onPointerDown.push_back(b);
        w.step();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Controls must run before the step, so that the step's input phase already sees this
            // frame's virtual touches.
            controls.update(w.runtime, *input, 1.0f / 60.0f);
            w.step();
        }
    }
    // Null when no touch has that id, which is how the tests see that a finger has lifted.
    const Touch* finger(int id) const { return input->touch(id); }
};

TEST(Controls, ArrowKeysPushTheJoystickToTheEdgeOfItsTravel) {
    Hud h;
    struct Case {
        const char* key;
        Vec2 expected;
    } cases[] = {{"Right", {1, 0}}, {"Left", {-1, 0}}, {"W", {0, 1}}, {"S", {0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        h.controls.key(c.key, true);
        // The handle is given 20 frames to reach its edge; after the key is released, 3 frames
        // must be enough for the finger to lift and the position to return to exactly 0.
        h.frames(20);
        ASSERT_TRUE(h.finger(Controls::kJoystickFinger));
        EXPECT_NEAR(Aircraft_Handle::position.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(Aircraft_Handle::position.y, c.expected.y, 1e-3f);
        h.controls.key(c.key, false);
        h.frames(3);
        EXPECT_FALSE(h.finger(Controls::kJoystickFinger));
        EXPECT_EQ(Aircraft_Handle::position.x, 0);
        EXPECT_EQ(Aircraft_Handle::position.y, 0);
    }
}

// A held joystick key is remembered while its control is hidden and takes effect once it is shown.
// Button keys behave differently: they need a new press.
TEST(Controls, KeysDoNothingToAHiddenJoystick) {
    Hud h;
    h.joystick->set_active(false);
    h.controls.key("Up", true);
    h.frames(10);
    EXPECT_FALSE(h.finger(Controls::kJoystickFinger));
    EXPECT_EQ(Aircraft_Handle::position.y, 0);
    // Shown again while the key is held: the finger goes down on the handle then.
    h.joystick->set_active(true);
    h.frames(20);
    EXPECT_NEAR(Aircraft_Handle::position.y, 1, 1e-3f);
    // Hidden while held: the finger lifts.
    h.joystick->set_active(false);
    h.frames(2);
    EXPECT_FALSE(h.finger(Controls::kJoystickFinger));
}

TEST(Controls, TheLeftStickMovesTheHandleInProportion) {
    Hud h;
    h.controls.gamepad_axis("LeftX", 0.5f);
    h.frames(5);
    EXPECT_NEAR(Aircraft_Handle::position.x, 0.5f, 0.02f);
    h.controls.gamepad_axis("LeftX", 0.05f);  // inside the dead zone: let go
    h.frames(3);
    EXPECT_FALSE(h.finger(Controls::kJoystickFinger));
}

TEST(Controls, AThrottleKeyTappedMovesTheSliderOneStepOnlyWhileShown) {
    Hud h;
    // Three taps of two frames each must give three steps of 0.1. At the steady holding rate, two
    // frames would move the slider only 2 / 60 / 1.5, about 0.02, so a tap has to count as a whole
    // step.
    for (int i = 0; i < 3; ++i) {
        h.controls.key("PageUp", true);
        h.frames(2);
        h.controls.key("PageUp", false);
    }
    h.frames(3);
    EXPECT_NEAR(h.throttle->value, 0.3f, 0.02f);
    h.controls.key("F", true);
    h.controls.key("F", false);  // within one frame
    h.frames(30);                // the finger lifts once the steps stop
    EXPECT_NEAR(h.throttle->value, 0.2f, 0.02f);
    EXPECT_FALSE(h.finger(Controls::kThrottleFinger));

    h.throttle->object().set_active(false);
    // The key is pressed while the slider is hidden and released before the next update after it
    // is shown, so no step may be saved up: the value stays at 0.2.
    h.controls.key("R", true);
    h.frames(5);
    h.throttle->object().set_active(true);
    h.controls.key("R", false);
    h.frames(5);
    EXPECT_NEAR(h.throttle->value, 0.2f, 0.02f);
}

// Full travel in 1.5 s of holding, at a steady rate whatever the system's key repeat sends.
TEST(Controls, AHeldThrottleKeyDrivesTheSliderAtASteadyRate) {
    const struct {
        float seconds;
        bool repeats;
        float expected;
    } cases[] = {{0.75f, false, 0.5f}, {0.75f, true, 0.5f}, {1.5f, false, 1.0f}, {3, true, 1.0f}};
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s, repeats " << c.repeats);
        Hud h;
        h.controls.key("PageUp", true);
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not
        // lose one: 0.75 s gives 45 frames.
        const int frames = int(c.seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // The third argument marks an auto-repeat. Repeats start after about half a second and
            // must not add steps.
            if (c.repeats && i > 30) h.controls.key("PageUp", true, true);
            h.frames(1);
        }
        // The tolerance also rules out a tap's step added on top of the hold: 0.75 s must give
        // 0.5, not 0.6.
        EXPECT_NEAR(h.throttle->value, c.expected, 0.02f);
        // Held down again, the other way: the same rate back.
        h.controls.key("PageUp", false);
        h.controls.key("PageDown", true);
        h.frames(frames);
        // The way back stops at the slider's minimum: 3 s would give 1 - 3 / 1.5 = -1, which
        // becomes 0.
        EXPECT_NEAR(h.throttle->value, std::max(0.0f, c.expected - c.seconds / 1.5f), 0.02f);
    }
}

// A press and a release that fall between two frames still press the control once.
TEST(Controls, AButtonTapWithinOneFrameIsNotLost) {
    Hud h;
    h.controls.key("G", true);
    h.controls.key("G", false);
    h.frames(1);
    // The press reaches the gear in the first update although the key is already up; the lift has
    // to wait for a later frame, or UiSystem would never see the finger down.
    EXPECT_EQ(h.gear->presses, 1);
    EXPECT_TRUE(h.finger(Controls::kFirstButtonFinger)) << "down for that frame";
    h.frames(2);
    EXPECT_FALSE(h.finger(Controls::kFirstButtonFinger));
    h.controls.gamepad_button("A", true);
    h.controls.gamepad_button("A", false);
    h.frames(2);
    EXPECT_EQ(h.gear->presses, 2);
}

TEST(Controls, ButtonKeysHoldAFingerOnTheControlCentre) {
    Hud h;
    h.controls.key("G", true);
    h.frames(2);
    const Touch* t = h.finger(Controls::kFirstButtonFinger);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->position.x, 300, 1);
    EXPECT_NEAR(t->position.y, 100, 1);
    EXPECT_EQ(h.gear->presses, 1);
    h.controls.key("G", true, true);  // auto-repeat does not press again
    h.frames(2);
    EXPECT_EQ(h.gear->presses, 1);
    h.controls.key("G", false);
    h.frames(2);
    EXPECT_FALSE(h.finger(Controls::kFirstButtonFinger));

    // Hidden: nothing; and showing it while the key is still held does not press it either.
    h.gear->object().set_active(false);
    // A button press made while the control is hidden is dropped, not postponed, so showing the
    // gear under a held key leaves the count at 1.
    h.controls.key("G", true);
    h.frames(2);
    h.gear->object().set_active(true);
    h.frames(2);
    EXPECT_EQ(h.gear->presses, 1);
    h.controls.key("G", false);
    h.frames(1);
    h.controls.gamepad_button("A", true);  // the pad's A is the gear too
    h.frames(2);
    EXPECT_EQ(h.gear->presses, 2);
}

TEST(ControlPathsFile, ReadsPathsAndReportsEveryProblem) {
    const std::string file = ::testing::TempDir() + "/controls.json";
    struct Case {
        const char* text;
        const char* error;  // "" when it reads
    } cases[] = {
        {R"({"joystick": "/UI/Stick", "throttle_step": 0.25})", ""},
        {R"({"joystick": "UI/Stick"})", "joystick: expected an absolute object path"},
        {R"({"gear": "/HUD/Gear", "flaps": "/HUD/Flaps"})", "flaps: unknown key"},
        {R"({"throttle_step": 2})", "throttle_step: expected a number above 0"},
        {R"([1, 2])", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the loader opens the file. Each case overwrites the last.
        std::ofstream(file) << c.text;
        ControlPaths p;
        std::string error;
        const bool ok = load_control_paths(file, p, error);
        EXPECT_EQ(ok, *c.error == 0);
        if (ok) {
            EXPECT_EQ(p.joystick, "/UI/Stick");
            // A key the file leaves out keeps its default.
            EXPECT_EQ(p.throttle, ControlPaths{}.throttle);
            EXPECT_FLOAT_EQ(p.throttle_step, 0.25f);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // An error has to name the file as well as the problem.
            EXPECT_NE(error.find(file), std::string::npos) << error;
            EXPECT_EQ(p.joystick, "/HUD/Joystick");  // nothing half-read
        }
    }
    // The controls.json in the assets folder must load too, so a key added there has to be one the
    // loader knows.
    ControlPaths shipped;
    std::string error;
    EXPECT_TRUE(load_control_paths(std::string(TD_ASSETS_DIR) + "/controls.json", shipped, error))
        << error;
}

}  // namespace
}  // namespace td
