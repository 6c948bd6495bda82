// RenderSystem: the frame's render step (a World system, OnRender) and the hook for the UI overlay.
//
// The window host adds it to the world when the window opens (RenderSystem::Ensure). Each frame it
// copies what changed in the scene (transforms whose version moved, meshes marked changed,
// material fields, lights, cameras, sky and fog) to the GPU and draws every enabled camera by
// depth into its viewport, then the overlay view last. With no renderer running (headless) it does
// nothing: components keep their own state.
//
// Overlay (for the UI layer, inside src/platform only): SetOverlayCallback registers a function
// called once per drawn frame with the Filament engine and the overlay view (full window,
// translucent, drawn after every camera), just before that view is rendered — the place to run
// filagui::ImGuiHelper::render. `release` is called before the engine goes away, so whatever was
// built with the engine (the ImGui helper) can be freed first.
//
//   rl::RenderSystem::SetOverlayCallback(
//       [](filament::Engine* e, filament::View* v) { ... helper->render(dt, draw); },
//       [](filament::Engine*) { helper.reset(); });
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/World.h"

namespace filament {
class Engine;
class View;
}  // namespace filament

namespace rl {

class RenderSystem : public System {
 public:
  using OverlayCallback = std::function<void(filament::Engine*, filament::View*)>;
  using OverlayRelease = std::function<void(filament::Engine*)>;

  RenderSystem() { order = 1000; }
  void OnRender() override;

  // The world's render system, added on first call.
  static RenderSystem& Ensure(World& world);
  static void SetOverlayCallback(OverlayCallback draw, OverlayRelease release = {});

  // Frames actually drawn (0 headless).
  int64_t framesDrawn() const noexcept { return framesDrawn_; }

 private:
  int64_t framesDrawn_ = 0;
};

}  // namespace rl
