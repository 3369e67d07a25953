// Timed sequences: C++20 coroutines that wait in game time.
//
// A component starts one with StartCoroutine(SomeSequence()); the sequence runs at once up to its
// first `co_await WaitForSeconds{s}` and is then resumed by the frame loop, on the main thread, in
// the first frame at whose end at least `s` seconds of game time have passed. A paused game (time
// scale 0) never reaches the deadline. The owning component can drop all of its sequences at once
// with StopAllCoroutines(); a dropped sequence never runs again.
#pragma once

#include <exception>
#include <utility>
#include "engine/compat/coroutine.h"

namespace qr {

class Coroutine {
public:
    struct promise_type {
        double waitSeconds = 0.0;  // what the last co_await asked for
        bool waiting = false;

        Coroutine get_return_object() { return Coroutine{coroutine_handle<promise_type>::from_promise(*this)}; }
        // Lazy: the scheduler resumes it immediately when it is started.
        suspend_always initial_suspend() noexcept { return {}; }
        suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle_(h) {}
    Coroutine(Coroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() { Reset(); }

    [[nodiscard]] bool Done() const { return !handle_ || handle_.done(); }
    [[nodiscard]] double WaitSeconds() const { return handle_ ? handle_.promise().waitSeconds : 0.0; }
    void Resume() {
        if (!Done()) {
            handle_.promise().waiting = false;
            handle_.resume();
        }
    }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// `co_await WaitForSeconds{seconds}` inside a Coroutine: wait that many seconds of game time.
struct WaitForSeconds {
    double seconds = 0.0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().waiting = true;
    }
    void await_resume() const noexcept {}
};

}  // namespace qr
