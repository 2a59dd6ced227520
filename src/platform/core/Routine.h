// Timed routines: a component's coroutine that waits (seconds of game time, unscaled seconds, one
// frame, or until a condition holds) and then acts, possibly again. The engine resumes routines once per
// frame after the frame's work; they die with their component, or with StopAllRoutines.
//
//   Routine Police::Recover() {
//     co_await Seconds(2.0f);
//     GettingUp();
//   }
//   StartRoutine(Recover());
//
// A routine lives beyond the statement that started it, so write routines as member functions or free
// functions that take their data by value: a lambda's captures die with the lambda object. For a simple
// "after N seconds do this", After(seconds, function) copies the function into the routine.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace shackle {

enum class WaitKind { None, Seconds, UnscaledSeconds, NextFrame, Until };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double seconds = 0.0;
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (stands still while paused).
inline detail::WaitAwaiter Seconds(double s) { return {{WaitKind::Seconds, s, {}}}; }
// Waits this many seconds of real time, paused or not.
inline detail::WaitAwaiter UnscaledSeconds(double s) { return {{WaitKind::UnscaledSeconds, s, {}}}; }
// Waits until the next frame's routine pass.
inline detail::WaitAwaiter NextFrame() { return {{WaitKind::NextFrame, 0.0, {}}}; }
// Waits until the condition holds; tested once per frame.
inline detail::WaitAwaiter Until(std::function<bool()> condition) {
  return {{WaitKind::Until, 0.0, std::move(condition)}};
}

}  // namespace shackle
