// Coroutine: a resumable routine owned by a component, on C++20 coroutines.
//
// A component starts one with StartCoroutine(SomeRoutine()); it runs at once up to its first
// co_await and is then resumed by the World after Update (game-time waits) or after the physics
// step (WaitForFixedUpdate). It stops when it returns, when stopped by handle or all at once, and
// when its object is deactivated or destroyed. Waits in game time stretch with the time scale and
// never finish while it is 0.
//
//   rl::Coroutine Countdown() {
//     co_await rl::WaitForSeconds(1);
//     Log("3");
//     co_await OtherRoutine();   // runs the nested routine to its end first
//   }
#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace rl {

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, NextFrame, FixedStep, Child };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;       // target time for the two seconds waits
  int64_t frame = 0;      // frame at which a NextFrame wait was made
  int64_t fixedStep = 0;  // fixed-step counter at which a FixedStep wait was made
};

class Coroutine {
 public:
  struct promise_type {
    WaitState wait;
    std::coroutine_handle<promise_type> child;  // nested routine being awaited, owned
    Coroutine get_return_object() noexcept {
      return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    ~promise_type() {
      if (child) child.destroy();
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) noexcept : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() { Reset(); }

  Handle Release() noexcept { return std::exchange(h_, {}); }
  bool valid() const noexcept { return bool(h_); }

  // Awaiting a Coroutine inside another runs it as a nested routine.
  struct Awaiter {
    Handle child;
    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() noexcept;
  };
  Awaiter operator co_await() && noexcept { return Awaiter{Release()}; }

 private:
  void Reset() noexcept {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_{};
};

namespace detail {
double NowGame() noexcept;
double NowReal() noexcept;
int64_t NowFrame() noexcept;
int64_t NowFixedStep() noexcept;
}  // namespace detail

// co_await WaitForSeconds(s): resumes once s seconds of scaled game time have passed (at least one
// frame later, even for 0).
struct WaitForSeconds {
  double seconds;
  explicit WaitForSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Coroutine::promise_type> h) const noexcept {
    h.promise().wait = {WaitKind::GameSeconds, detail::NowGame() + seconds, detail::NowFrame(), 0};
  }
  void await_resume() const noexcept {}
};

// co_await WaitForSecondsRealtime(s): the same in unscaled time; runs while the game is paused.
struct WaitForSecondsRealtime {
  double seconds;
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Coroutine::promise_type> h) const noexcept {
    h.promise().wait = {WaitKind::RealSeconds, detail::NowReal() + seconds, detail::NowFrame(), 0};
  }
  void await_resume() const noexcept {}
};

// co_await NextFrame(): resumes in the next frame's coroutine pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Coroutine::promise_type> h) const noexcept {
    h.promise().wait = {WaitKind::NextFrame, 0, detail::NowFrame(), 0};
  }
  void await_resume() const noexcept {}
};

// co_await WaitForFixedUpdate(): resumes right after the next physics step.
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Coroutine::promise_type> h) const noexcept {
    h.promise().wait = {WaitKind::FixedStep, 0, detail::NowFrame(), detail::NowFixedStep()};
  }
  void await_resume() const noexcept {}
};

// Identifies a started routine for StopCoroutine; 0 is "none".
struct CoroutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const CoroutineHandle&) const = default;
};

}  // namespace rl
