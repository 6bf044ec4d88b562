#pragma once
// Routines: C++20 coroutines owned by a behaviour that run over several frames.
//   Routine fly() { co_await next_frame(); co_await seconds(1.5f); }
#include <coroutine>
#include <exception>
#include <utility>

namespace td {

struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds };
    Kind kind = Kind::None;
    double seconds = 0;  // duration asked for; the runtime turns it into a due time
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
inline WaitAwaiter next_frame() {
    return {{RoutineWait::Kind::NextFrame, 0}};
}
// Resumes once this much game time has passed.
inline WaitAwaiter seconds(float t) {
    return {{RoutineWait::Kind::Seconds, t}};
}

}  // namespace td
