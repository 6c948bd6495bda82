// UIEvent: a list of listeners that a UI control calls when something happens to it (a click, a
// new slider value, the end of a text edit).
//
// Owned by the control as a plain field; game code adds listeners in code (AddListener) and the
// scene loader binds the operations named in the scene file. Listeners run on the main thread, in
// the order they were added, from inside the UI system's pointer or keyboard handling.
//
//   button.onClick.AddListener([&] { Log("pressed"); });
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace rl {

template <class... Args>
struct UIEvent {
  std::vector<std::function<void(Args...)>> listeners;

  void AddListener(std::function<void(Args...)> fn) { listeners.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners.clear(); }
  int GetListenerCount() const noexcept { return int(listeners.size()); }
  void Invoke(Args... args) const {
    // Index loop: a listener may add another listener while we call them.
    for (size_t i = 0; i < listeners.size(); ++i)
      if (listeners[i]) {
        auto fn = listeners[i];  // a listener may clear the list under us
        fn(args...);
      }
  }
};

}  // namespace rl
