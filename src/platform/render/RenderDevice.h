// RenderDevice: the Filament engine, renderer and swap chain behind the window (platform-internal:
// only src/platform includes this header; it includes Filament).
//
// Created by the window host once the window exists (Create) and destroyed by it on close; at most
// one is alive, reachable through Current(). It owns every GPU object the render components need:
// their proxies are built lazily on the first frame drawn and released when a component ends or
// the device goes away (whichever comes first). Positions go from the game's left-handed frame
// (+Z forward) to Filament's right-handed one by negating z; triangles are turned round to match.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace filament {
class Engine;
class Renderer;
class View;
}  // namespace filament

namespace rl {

class World;

class RenderDevice {
 public:
  // nativeWindow: an X11 window id; null gives an off-screen swap chain of width × height.
  static std::unique_ptr<RenderDevice> Create(void* nativeWindow, int width, int height, std::string& error);
  static RenderDevice* Current() noexcept;
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  filament::Engine* engine() noexcept;
  filament::Renderer* renderer() noexcept;
  filament::View* overlayView() noexcept;

  // The window's drawable size changed (pixels).
  void Resize(int width, int height);
  // Copies scene changes to the GPU (no drawing). Part of DrawFrame; separate for benchmarks.
  void Sync(World& world);
  // Syncs and draws one frame. False when the GPU was behind and the frame was skipped.
  bool DrawFrame(World& world);
  // Off: a frame that finds the GPU behind waits for it instead of being skipped, so that every
  // frame simulated is also drawn (frame-time measurements). On by default.
  void set_skipFramesWhenBehind(bool skip) noexcept;
  // Forces the effects of every camera's MobilePostProcessing on (even a disabled component's) or
  // off; nullopt (the default) follows the components. For measuring what the effects cost.
  void set_postProcessingOverride(std::optional<bool> on) noexcept;
  // Draws the current state once more, reads it back and writes a PNG. False with a log line.
  bool SaveScreenshot(World& world, const std::string& path);
  // Waits until the GPU has finished everything submitted.
  void Finish();

  // Counters since creation, for tests and benchmarks.
  struct Stats {
    int64_t meshUploads = 0;        // vertex data sent to the GPU
    int64_t bufferAllocations = 0;  // vertex or index buffers (re)created
    int64_t renderables = 0;        // drawables in the scene after the last sync
    int64_t lights = 0;             // lights in the scene after the last sync
    int64_t framesSkipped = 0;      // DrawFrame calls that found the GPU behind and drew nothing
    // The main camera's view after leaving out what its frustum does not touch: the last sync's
    // figures, and their sums over every sync (divide by syncs for a mean per frame).
    int64_t drawCalls = 0, triangles = 0;
    int64_t drawCallsTotal = 0, trianglesTotal = 0, syncs = 0;
  };
  const Stats& stats() const noexcept;
  // Fill in the main view's draw calls and triangles at each sync (off by default: it walks every
  // drawable's box once more).
  void set_countMainView(bool on) noexcept;

  struct Impl;

 private:
  RenderDevice() = default;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rl
