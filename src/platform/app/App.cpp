/*
 * Runs the frame loop: one World::Frame call per pass, with a fixed step when headless and a
 * measured one when there is a window. RunApp asks StopNow before each frame; the windowed loop
 * then pumps events, simulates and presents through a WindowHost, made by the installed factory or
 * else the plain SDL one. File-level variables connect the loop to callers that hold no reference
 * to it: the quit flag, the factory, the event listener and the running host. With --bench, both
 * loops time their frames and log a summary at the end.
 */
#include "platform/app/App.h"
#include "platform/app/Screen.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/app/FrameTimes.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace rl {

namespace {
// Stays true until ResetQuit, so another RunApp in the same process would run no frames before
// that call.
bool g_quit = false;
WindowHostFactory g_factory;
std::function<void(const void*)> g_sdlListener;
WindowHost* g_host = nullptr;  // the window of the windowed loop while it runs

// The window before the renderer arrives: a resizable SDL window cleared to the sky colour.
class PlainWindowHost final : public WindowHost {
 public:
  bool Open(const AppOptions& o, std::string& error) override {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot start the video system: ") + SDL_GetError();
      return false;
    }
    window_ = SDL_CreateWindow("Redline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    return true;
  }
  bool PumpEvents(World& world) override {
    SDL_Event e;
    bool open = true;
    // Drains the whole queue even after a quit event, so the listener still gets the events queued
    // behind it.
    while (SDL_PollEvent(&e)) {
      ForwardSdlEvent(&e);
      if (e.type == SDL_QUIT) open = false;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
        fullscreen_ = !fullscreen_;
        // The desktop kind of full screen keeps the display's current mode; 0 goes back to a
        // window.
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      }
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        world.BroadcastFocus(false);
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        world.BroadcastFocus(true);
    }
    return open;
  }
  void Present(World&) override {
    // Fetched anew for each frame because SDL invalidates the surface when the window is resized.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 110, 160, 220));
    SDL_UpdateWindowSurface(window_);
  }
  bool SaveScreenshot(const std::string& path) override {
    Log("Screenshot not saved to " + path + ": this build has no renderer");
    return false;
  }
  void Close() override {
    // RunApp also calls Close after a failed Open, when there may be no window to destroy.
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
  }

 private:
  SDL_Window* window_ = nullptr;
  bool fullscreen_ = false;
};

// Tested before each frame, so --frames 0 runs none. The 1e-9 absorbs rounding in the clock: with
// --seconds 1, a time of 0.9999999999 already counts as the end instead of costing one more frame.
bool StopNow(const World& world, const AppOptions& o) {
  if (g_quit) return true;
  if (o.frames && world.clock().frameCount >= *o.frames) return true;
  if (o.seconds && world.clock().time + 1e-9 >= *o.seconds) return true;
  return false;
}
}  // namespace

void SetWindowHostFactory(WindowHostFactory factory) { g_factory = std::move(factory); }

void SetSdlEventListener(std::function<void(const void* sdlEvent)> listener) {
  g_sdlListener = std::move(listener);
}

void ForwardSdlEvent(const void* sdlEvent) {
  if (g_sdlListener) g_sdlListener(sdlEvent);
}

bool SaveWindowScreenshot(const std::string& path) {
  // g_host is set only while the windowed loop runs, so a call before or after that loop also ends
  // here.
  if (!g_host) {
    Log("Screenshot not saved to " + path + ": a headless run draws nothing");
    return false;
  }
  return g_host->SaveScreenshot(path);
}

namespace Application {
void Quit() { g_quit = true; }
bool quitRequested() { return g_quit; }
void ResetQuit() { g_quit = false; }
}  // namespace Application

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* v = std::getenv("SDL_VIDEODRIVER");
  // A variable that is set but empty counts as no display. SDL's "offscreen" and "dummy" drivers
  // need no display server, so naming either one is enough.
  return (d && *d) || (w && *w) ||
         (v && (std::string_view(v) == "offscreen" || std::string_view(v) == "dummy"));
}

namespace {
// Expected frames of a --bench run, so that recording them never grows the buffer mid-run.
size_t ExpectedFrames(const AppOptions& o) {
  // The cap of 4,194,304 keeps a huge --frames value from asking for a huge buffer. For --seconds
  // 10 the estimate is 10,001.
  if (o.frames) return size_t(std::min<int64_t>(*o.frames, 1 << 22)) + 1;
  if (o.seconds) return size_t(std::min(*o.seconds, 3600.0) * 1000.0) + 1;  // up to 1,000 fps
  return 1 << 16;
}

using BenchClock = std::chrono::steady_clock;
// Returns the seconds since `last` and moves `last` to now, so successive calls measure adjoining
// spans with no gap between them.
double Since(BenchClock::time_point& last) {
  const BenchClock::time_point now = BenchClock::now();
  const double s = std::chrono::duration<double>(now - last).count();
  last = now;
  return s;
}
}  // namespace

namespace {
void LogBenchReport(const FrameTimes& times) {
  Log(times.Report());
  if (const std::string peak = PeakResidentReport(); !peak.empty()) Log(peak);
}
}  // namespace

int RunApp(World& world, const AppOptions& o) {
  Screen::SetSize(o.width, o.height);
  // --bench: the real length of every frame, summarised when the run ends.
  std::optional<FrameTimes> times;
  if (o.bench) times.emplace(ExpectedFrames(o));
  BenchClock::time_point frameStart = BenchClock::now();
  if (o.headless) {
    while (!StopNow(world, o)) {
      world.Frame(o.frameTime);
      if (times) times->Add(Since(frameStart));
      // Tied to a frame count of 1 so that the notice appears once, not on every pass.
      if (!o.frames && !o.seconds && world.clock().frameCount == 1)
        Log("Headless run without --frames or --seconds: running until the game quits");
    }
    if (times) LogBenchReport(*times);
    if (!o.screenshot.empty())
      Log("Screenshot not saved to " + o.screenshot.string() + ": a headless run draws nothing");
    return 0;
  }

  if (!HasDisplay()) {
    Log("redline: no display found. Run with --headless, or under a virtual display: "
        "xvfb-run -a -s \"-screen 0 1280x720x24\" redline");
    return 2;
  }
  std::unique_ptr<WindowHost> host = g_factory ? g_factory() : std::make_unique<PlainWindowHost>();
  std::string error;
  if (!host->Open(o, error)) {
    Log("redline: " + error + ". Run with --headless, or under xvfb-run.");
    host->Close();
    return 2;
  }
  uint64_t last = SDL_GetPerformanceCounter();
  const double freq = double(SDL_GetPerformanceFrequency());
  // At most one frame per 1/60 s: a phone's display refresh, and no busy loop when the renderer
  // skips a frame because the GPU is behind. A --bench run goes flat out to show the real cost.
  const double minFrame = o.bench ? 0.0 : 1.0 / 60.0;
  // Restarted here so that the time spent opening the window is not charged to the first frame.
  frameStart = BenchClock::now();
  std::clock_t cpuAfterWarmUp = 0;
  g_host = host.get();
  while (!StopNow(world, o)) {
    if (!host->PumpEvents(world)) break;
    uint64_t now = SDL_GetPerformanceCounter();
    double dt = double(now - last) / freq;
    // With 10 ms gone, this asks for a 6 ms sleep. A sleep can overrun, so the counter is read
    // again and the world advances by the time that really passed.
    if (dt < minFrame) {
      SDL_Delay(Uint32((minFrame - dt) * 1000.0));
      now = SDL_GetPerformanceCounter();
      dt = double(now - last) / freq;
    }
    last = now;
    world.Frame(dt);
    host->Present(world);
    if (times) {
      times->Add(Since(frameStart));
      // Baseline for the CPU figure, taken once when the last warm-up frame has been recorded, so
      // that only later frames are counted.
      if (times->size() == FrameTimes::kWarmUpFrames) cpuAfterWarmUp = std::clock();
    }
  }
  // Cleared before the host is closed and destroyed, so SaveWindowScreenshot cannot reach a dead
  // window.
  g_host = nullptr;
  if (times) {
    LogBenchReport(*times);
    // CPU time of every thread (the software GPU's included): steadier than the wall clock when
    // the machine is busy with other work.
    if (times->size() > FrameTimes::kWarmUpFrames)
      Log("Process CPU per frame over the same frames (all threads): " +
          std::to_string(int(std::lround(double(std::clock() - cpuAfterWarmUp) * 1000.0 / CLOCKS_PER_SEC /
                                         double(times->size() - FrameTimes::kWarmUpFrames)))) +
          " ms");
  }
  int code = 0;
  // The screenshot has to come before Close, which takes the window away. A failed save gives exit
  // code 1; a missing display or window gave 2 above.
  if (!o.screenshot.empty() && !host->SaveScreenshot(o.screenshot.string())) code = 1;
  host->Close();
  return code;
}

}  // namespace rl
