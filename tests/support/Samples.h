#pragma once
// Small behaviours of the runtime's sample scenes (tests/data/samples/scenes/Sandbox*.json):
// they exercise delayed calls, messages, routines and scene loads. The game does not ship
// them; a test registers them with register_samples() on the game's registry.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace td {

// Toggles its target every `interval` seconds with a repeating delayed call.
class Blinker : public Behaviour {
public:
    Ref<Object> target;
    float interval = 0.5f;
    int blinks = 0;

    static void describe(ClassBuilder<Blinker>& c);
    void started() override;
    void blink();
    void stop();
};

// Counts the messages it receives.
class Receiver : public Behaviour {
public:
    int pings = 0;
    static inline int total_pings = 0;

    static void describe(ClassBuilder<Receiver>& c);
    void ping();
};

// After `delay` seconds sends the message `message` to `target` and its shown children.
class Messenger : public Behaviour {
public:
    Ref<Object> target;
    std::string message = "ping";
    float delay = 0.25f;

    static void describe(ClassBuilder<Messenger>& c);
    void started() override;
    void send();
};

// A routine: waits a frame, then `wait` seconds, then loads `nextScene` if it names one.
class Sequencer : public Behaviour {
public:
    float wait = 1.0f;
    std::string nextScene;
    int stage = 0;
    static inline int finished = 0;

    static void describe(ClassBuilder<Sequencer>& c);
    void started() override;

private:
    Routine run();
};

void register_samples(Registry& registry);

inline void Blinker::describe(ClassBuilder<Blinker>& c) {
    c.field("target", &Blinker::target).required();
    c.field("interval", &Blinker::interval);
    c.field("blinks", &Blinker::blinks);
    c.op("blink", &Blinker::blink);
    c.op("stop", &Blinker::stop);
}

inline void Blinker::started() {
    invoke_repeating("blink", interval, interval);
}

inline void Blinker::blink() {
    target->set_active(!target->active_self());
    ++blinks;
}

inline void Blinker::stop() {
    cancel_invoke("blink");
}

inline void Receiver::describe(ClassBuilder<Receiver>& c) {
    c.field("pings", &Receiver::pings);
    c.op("ping", &Receiver::ping);
    c.class_value("total_pings", &Receiver::total_pings, 0);
}

inline void Receiver::ping() {
    ++pings;
    ++total_pings;
}

inline void Messenger::describe(ClassBuilder<Messenger>& c) {
    c.field("target", &Messenger::target).required();
    c.field("message", &Messenger::message);
    c.field("delay", &Messenger::delay);
    c.op("send", &Messenger::send);
}

inline void Messenger::started() {
    invoke("send", delay);
}

inline void Messenger::send() {
    send_message(*target, message);
}

inline void Sequencer::describe(ClassBuilder<Sequencer>& c) {
    c.field("wait", &Sequencer::wait);
    c.field("nextScene", &Sequencer::nextScene);
    c.field("stage", &Sequencer::stage);
    c.class_value("finished", &Sequencer::finished, 0);
}

inline void Sequencer::started() {
    start_routine(run());
}

inline Routine Sequencer::run() {
    stage = 1;
    co_await next_frame();
    stage = 2;
    co_await seconds(wait);
    stage = 3;
    ++finished;
    if (!nextScene.empty()) runtime().request_scene({nextScene});
}

inline void register_samples(Registry& r) {
    r.add<Blinker>("Blinker");
    r.add<Receiver>("Receiver");
    r.add<Messenger>("Messenger");
    r.add<Sequencer>("Sequencer");
}

}  // namespace td
