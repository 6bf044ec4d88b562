#pragma once
// Small behaviours of the runtime's sample scenes (assets/scenes/Sandbox*.json): they exercise
// delayed calls, messages, routines and scene loads, for tests and `touchdown --check`.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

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

}  // namespace td
