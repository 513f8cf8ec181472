// The windowed run: real time in a window, stepping the simulation at a fixed 1/60 s so that a
// seed and its inputs always give the same game.
#include <chrono>
#include <iostream>
#include <thread>

#include "ads/AdMob.h"
#include "app/Bot.h"
#include "data/DesktopSettings.h"
#include "app/GameApp.h"
#include "app/Headless.h"
#include "app/Replay.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/RaiseRequest.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlWindow.h"

namespace tr {

namespace {
constexpr double kStep = 1.0 / 60.0;
constexpr int kMaxStepsPerFrame = 6;  // after a stall, catch up at most 0.1 s

// The place of the window while it is not fullscreen: that is the one to come back to.
void RememberGeometry(const sdl::SdlWindow& window, DesktopSettings& settings) {
  auto g = window.geometry();
  if (g.fullscreen || g.width <= 0 || g.height <= 0) return;
  settings.x = g.x;
  settings.y = g.y;
  settings.width = g.width;
  settings.height = g.height;
  settings.frameLeft = g.frameLeft;
  settings.frameTop = g.frameTop;
}
}  // namespace

int RunWindowed(Engine& engine, const Options& options) {
  engine.resources().Init();
  DesktopSettings settings = DesktopSettings::Load();
  sdl::SdlWindow window(engine.resources());
  sdl::WindowOptions wo;
  wo.width = settings.width;
  wo.height = settings.height;
  wo.x = settings.x;
  wo.y = settings.y;
  wo.frameLeft = settings.frameLeft;
  wo.frameTop = settings.frameTop;
  wo.fullscreen = settings.fullscreen;
  if (!window.Open(wo)) {
    std::cerr << "no window could be opened (see the log); try --headless" << std::endl;
    return 1;
  }
  auto audio = sdl::OpenAudioDevice();
  engine.SetAudioDevice(audio.get());
  AdMob::SetDensityProvider([&window] { return window.Dpi(); });
  BootGame(engine);
  std::unique_ptr<Recorder> recorder;
  if (!options.record.empty()) recorder = std::make_unique<Recorder>(engine, options.record, engine.config().seed, options.ads);
  // A second start on this folder asks this window to the front.
  RaiseListener raise;
  raise.Listen(engine.config().saveDir);
  std::unique_ptr<Bot> bot;
  if (options.bot) bot = std::make_unique<Bot>(engine, options.games, /*actionFrames=*/14, /*checkInvariants=*/false);

  auto last = std::chrono::steady_clock::now();
  double pending = 0;
  while (window.Poll(engine.input()) && !engine.quitRequested()) {
    Input& in = engine.input();
    if (raise.Pending()) window.Raise();
    if (in.GetKeyDown("f11") || (in.altHeld && in.GetKeyDown("return"))) {
      RememberGeometry(window, settings);
      window.ToggleFullscreen();
    }
    // Like a phone game sent to the background: minimised or unfocused, time stands still.
    engine.SetPaused(window.minimized() || !window.focused());
    auto now = std::chrono::steady_clock::now();
    pending += std::min(0.1, std::chrono::duration<double>(now - last).count());
    last = now;
    int steps = 0;
    while (pending >= kStep && steps < kMaxStepsPerFrame) {
      if (bot && !engine.paused()) bot->BeforeFrame();
      if (recorder && !engine.paused()) recorder->BeforeFrame();
      engine.Frame(static_cast<float>(kStep));
      if (bot && !engine.paused()) bot->AfterFrame();
      pending -= kStep;
      ++steps;
    }
    if (steps == kMaxStepsPerFrame) pending = 0;
    if (engine.paused()) {
      in.ClearFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      continue;
    }
    window.renderer().Render(engine.root());
    window.Present();
    if (bot && bot->done()) break;
  }
  // The game in progress is kept after every move; a change made in this last frame is kept now.
  if (RemoveGameManager::Exists()) RemoveGameManager::Instance()->KeepGame();
  RememberGeometry(window, settings);
  // Read again: the game wrote its own settings (the first-run hint) meanwhile.
  DesktopSettings latest = DesktopSettings::Load();
  latest.x = settings.x;
  latest.y = settings.y;
  latest.width = settings.width;
  latest.height = settings.height;
  latest.frameLeft = settings.frameLeft;
  latest.frameTop = settings.frameTop;
  latest.fullscreen = window.fullscreen();
  latest.Save();
  std::string error;
  if (recorder && !recorder->Finish(&error)) Log::Error(error);
  engine.SetAudioDevice(nullptr);
  if (bot) std::cout << bot->Summary(0) << std::endl;
  return 0;
}

}  // namespace tr
