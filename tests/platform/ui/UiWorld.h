#pragma once
// A headless world with the UI module, a canvas at 1280x720 (scale 1) and a behaviour whose
// operations record how the widgets called them.
#include <vector>

#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/register.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UiChild.h"

namespace td::testing {

struct Handler : Behaviour {
    std::vector<int> hits;
    std::vector<float> values;
    int pings = 0;
    void hit(int v) { hits.push_back(v); }
    void ping() { ++pings; }
    void moved(float v) { values.push_back(v); }
    static void describe(ClassBuilder<Handler>& c) {
        c.op("hit", &Handler::hit);
        c.op("ping", &Handler::ping);
        c.op("moved", &Handler::moved);
    }
};

struct UiWorld : TestWorld {
    UiSystem* ui = nullptr;
    Input* input = nullptr;
    Object* logic = nullptr;
    Handler* handler = nullptr;
    Object* canvas = nullptr;

    UiWorld() {
        register_ui(registry);
        registry.add<Handler>("Handler");
        ui = &install_ui(runtime);
        input = runtime.module<Input>();
        logic = &make("Logic");
        handler = &logic->add_component<Handler>();
        canvas = &make("Canvas");
        canvas->add_component<Canvas>();
    }

    // A child placed by its pixel rectangle inside the parent's (lower-left anchored).
    Object& widget(Object& parent, const std::string& name, Rect r) {
        return ui_child(parent, name, r);
    }
    Button& button(Object& parent, const std::string& name, Rect r, int arg) {
        Object& o = widget(parent, name, r);
        auto& b = o.add_component<Button>();
        b.onClick.push_back({logic, "Handler", "hit", Arg(arg)});
        return b;
    }
    void tap(Vec2 p, int finger = 0) {
        input->press_finger(finger, p);
        step();
        input->release_finger(finger);
        step();
    }
};

}  // namespace td::testing
