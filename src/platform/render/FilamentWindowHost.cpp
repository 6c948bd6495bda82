// FilamentWindowHost: the windowed side of the app with the Filament renderer behind it.
#include <cstdint>
#include <string>

#include "platform/app/App.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/render/InstallRenderer.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"

// Last: SDL_syswm.h brings in Xlib, whose macros (None, Bool, ...) clash with our names.
#include <SDL.h>
#include <SDL_syswm.h>

namespace rl {

namespace {

// Owns the SDL window and the render device that draws into it. Open builds them in stages and
// returns at the first failure without tidying up, because Close, which the destructor also calls,
// undoes whatever stages were reached. PumpEvents then carries input, focus and size changes to
// the world, the screen and the device.
class FilamentWindowHost final : public WindowHost {
 public:
  ~FilamentWindowHost() override { Close(); }

  bool Open(const AppOptions& o, std::string& error) override {
    // SDL opens the X connection first: if that fails we can still say so and exit cleanly,
    // where Filament would end the process.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot start the video system (") + SDL_GetError() + ")";
      return false;
    }
    // Set before the later checks, so that Close shuts the subsystem down even when one of them
    // fails.
    sdlStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") {
      error = std::string("the renderer needs an X11 display, but the video driver is ") +
              (driver ? driver : "none");
      return false;
    }
    window_ = SDL_CreateWindow("Redline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) {
      error = std::string("cannot open a window (") + SDL_GetError() + ")";
      return false;
    }
    SDL_SysWMinfo wm;
    // SDL requires the caller to fill in the version first; SDL_GetWindowWMInfo uses it to tell
    // which struct layout it is given.
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window_, &wm) || wm.subsystem != SDL_SYSWM_X11) {
      error = "the window is not an X11 window";
      return false;
    }
    int w = 0, h = 0;
    // Reads back the size the window really got, which a window manager may have made different
    // from the one asked for.
    SDL_GetWindowSize(window_, &w, &h);
    Screen::SetSize(w, h);
    // An X11 window is an integer id, not an address; it only travels as a pointer and must not be
    // dereferenced.
    void* native = reinterpret_cast<void*>(uintptr_t(wm.info.x11.window));
    device_ = RenderDevice::Create(native, w, h, error);
    // A measured run draws every frame it simulates, however far behind the GPU is.
    if (device_) device_->set_skipFramesWhenBehind(!o.bench);
    if (device_) device_->set_postProcessingOverride(o.post);
    if (device_) device_->set_countMainView(o.bench);
    // Kept because the options are gone by the time Close decides whether to log the statistics.
    bench_ = o.bench;
    return device_ != nullptr;
  }

  bool PumpEvents(World& world) override {
    RenderSystem::Ensure(world);
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
      // The listener gets the event before the host acts on it, quit and F11 included.
      ForwardSdlEvent(&e);
      switch (e.type) {
        case SDL_QUIT:
          // The loop goes on to drain the queue; only the return value tells the caller to stop.
          open = false;
          break;
        case SDL_KEYDOWN:
          // Ignoring repeats makes a held F11 toggle once. The Screen flag follows only when SDL
          // reports success, so the two stay in step.
          if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
            const bool full = !Screen::fullScreen();
            if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
              Screen::set_fullScreen(full);
          }
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) world.BroadcastFocus(false);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world.BroadcastFocus(true);
          // SDL sends this for size changes made by the program as well as by the user, so the
          // full screen switch above needs no resize call of its own.
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resized();
          break;
        default:
          break;
      }
    }
    return open;
  }

  void Present(World&) override {}  // the render system drew the frame in World::Frame

  bool SaveScreenshot(const std::string& path) override {
    World* world = World::Current();
    if (!device_ || !world) {
      Log("Screenshot not saved to " + path + ": no renderer is running");
      return false;
    }
    return device_->SaveScreenshot(*world, path);
  }

  void Close() override {
    // The statistics live in the device, so they are read before it is reset. A second Close finds
    // no device and logs nothing.
    if (device_ && bench_) {
      const RenderDevice::Stats& st = device_->stats();
      Log("Frames skipped with the GPU behind: " + std::to_string(st.framesSkipped));
      // At least 1, so a run that ended before its first sync does not divide by zero.
      const int64_t n = std::max<int64_t>(1, st.syncs);
      Log("Main view per frame, after culling: " + std::to_string(st.drawCallsTotal / n) + " draw calls, " +
          std::to_string(st.trianglesTotal / n) + " triangles");
    }
    // The device goes first because it was created on the window's native handle; the window must
    // outlive it, and the video subsystem must outlive both.
    device_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlStarted_ = false;
  }

 private:
  void Resized() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Screen::SetSize(w, h);
    if (device_) device_->Resize(w, h);
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  bool sdlStarted_ = false;
  bool bench_ = false;
};

}  // namespace

// Constructing the host starts nothing; SDL and the device wait for Open.
std::unique_ptr<WindowHost> CreateFilamentWindowHost() { return std::make_unique<FilamentWindowHost>(); }

void InstallRenderer() {
  SetWindowHostFactory([] { return CreateFilamentWindowHost(); });
}

}  // namespace rl
