#include "platform/core/Coroutine.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"

namespace rl {

void Coroutine::promise_type::unhandled_exception() noexcept {
  // A failing routine ends; the game goes on.
  try {
    throw;
  } catch (const std::exception& e) {
    Log(std::string("Coroutine stopped by an exception: ") + e.what());
  } catch (...) {
    Log("Coroutine stopped by an exception");
  }
}

bool Coroutine::Awaiter::await_ready() noexcept {
  if (!child) return true;
  child.resume();  // a nested routine runs at once up to its first wait
  return child.done();
}

void Coroutine::Awaiter::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
  parent.promise().child = child;
  parent.promise().wait = {WaitKind::Child, 0, 0, 0};
  child = {};
}

void Coroutine::Awaiter::await_resume() noexcept {
  if (child) {
    child.destroy();
    child = {};
  }
}

}  // namespace rl
