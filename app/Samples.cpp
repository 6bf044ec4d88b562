/*
 * These behaviours make delayed calls, send messages, run a coroutine and ask for a scene. Each
 * describe() binds fields and methods to text names, and calls made by text, such as
 * invoke("send"), use the same names, so a rename has to change both places. The static counters
 * are shared by all instances of their class, unlike the plain fields.
 */
#include "app/Samples.h"

#include "platform/core/Runtime.h"

namespace td {

void Blinker::describe(ClassBuilder<Blinker>& c) {
    c.field("target", &Blinker::target).required();
    c.field("interval", &Blinker::interval);
    c.field("blinks", &Blinker::blinks);
    c.op("blink", &Blinker::blink);
    c.op("stop", &Blinker::stop);
}

void Blinker::started() {
    invoke_repeating("blink", interval, interval);
}

void Blinker::blink() {
    // Each call flips the target once, so a full off-and-on cycle adds 2 to blinks.
    target->set_active(!target->active_self());
    ++blinks;
}

void Blinker::stop() {
    cancel_invoke("blink");
}

void Receiver::describe(ClassBuilder<Receiver>& c) {
    c.field("pings", &Receiver::pings);
    c.op("ping", &Receiver::ping);
    c.class_value("total_pings", &Receiver::total_pings);
}

void Receiver::ping() {
    ++pings;
    ++total_pings;
}

void Messenger::describe(ClassBuilder<Messenger>& c) {
    c.field("target", &Messenger::target).required();
    c.field("message", &Messenger::message);
    c.field("delay", &Messenger::delay);
    c.op("send", &Messenger::send);
}

void Messenger::started() {
    invoke("send", delay);
}

void Messenger::send() {
    send_message(*target, message);
}

void Sequencer::describe(ClassBuilder<Sequencer>& c) {
    c.field("wait", &Sequencer::wait);
    c.field("nextScene", &Sequencer::nextScene);
    c.field("stage", &Sequencer::stage);
    c.class_value("finished", &Sequencer::finished);
}

void Sequencer::started() {
    start_routine(run());
}

Routine Sequencer::run() {
    stage = 1;
    co_await next_frame();
    stage = 2;
    co_await seconds(wait);
    stage = 3;
    ++finished;
    // Reached one frame plus `wait` seconds after the start. With an empty nextScene the routine
    // just ends, leaving stage at 3.
    if (!nextScene.empty()) runtime().request_scene({nextScene});
}

void register_samples(Registry& r) {
    r.add<Blinker>("Blinker");
    r.add<Receiver>("Receiver");
    r.add<Messenger>("Messenger");
    r.add<Sequencer>("Sequencer");
}

}  // namespace td
