// The browser run: the same fixed 1/60 s steps as the window, one pass per animation frame, and
// the page's hooks. Only the WebAssembly build compiles it.
#if defined(__EMSCRIPTEN__)
#include "app/Browser.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "ads/AdMob.h"
#include "app/BrowserAds.h"
#include "app/BrowserPage.h"
#include "app/GameApp.h"
#include "app/StateDump.h"
#include "core/RemoveGameManager.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/FixedStepper.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/SaveStore.h"
#include "platform/ScriptRunner.h"
#include "platform/UI.h"
#include "platform/WarmUp.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlWindow.h"
#include "screens/SparePlan.h"
#include "screens/WarmUpPlan.h"

// What the page is told (web/module.js and web/page.js define the receivers).
EM_JS(void, tile_web_saves_changed, (), { if (Module['syncSaves']) Module['syncSaves'](); });
EM_JS(void, tile_web_first_frame, (), { if (Module['onFirstFrame']) Module['onFirstFrame'](); });
EM_JS(void, tile_web_closed, (), { if (Module['onClosed']) Module['onClosed'](); });
// Once the frame has been handed over: tile_web_between_frames in the page's idle time, with the
// milliseconds the browser says it has to spare, or, where the page is not idle, with none at the
// latest a quarter second on (`due`: something to write) or a second on; straight after the
// frame, with a few milliseconds, where the browser has no idle callbacks.
EM_JS(void, tile_web_after_frame, (int due), {
  var flag = due ? 'tileWriteAsked' : 'tileIdleAsked';
  if (Module[flag]) return;
  Module[flag] = true;
  var run = function(idle) {
    Module[flag] = false;
    var spare = idle && typeof idle.timeRemaining === 'function' ? idle.timeRemaining() : 4;
    if (Module['_tile_web_between_frames']) Module['_tile_web_between_frames'](spare);
  };
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: due ? 250 : 1000 });
  else setTimeout(run, 0);
});
// The page going away (hidden, then perhaps dropped by a phone, or closed): the game in progress is
// kept first. Listened to on the window in the capture phase, so it runs before the page's own
// listeners write the save folder to the browser's storage (web/module.js); no frame runs on a
// hidden page to do it.
EM_JS(void, tile_web_keep_on_hide, (), {
  var keep = function() { if (Module['_tile_web_keep_game']) Module['_tile_web_keep_game'](); };
  window.addEventListener('visibilitychange', function() { if (document.visibilityState === 'hidden') keep(); }, true);
  window.addEventListener('pagehide', keep, true);
});

namespace tr {

namespace {
// While the main screen waits for Play (its frames are cheap), a pass that has taken less than
// this goes on with the work done ahead (WarmUp.h) until it has. Not in a game: there a step (a
// picture painted, a few milliseconds on a slow phone) would lengthen frames that must stay short,
// and what is still unmade is made by its moment as before (measured: more long frames at 4x CPU
// throttling with steps between a game's frames than without).
constexpr auto kWarmUpIdle = std::chrono::microseconds(6000);
// Of the page's idle time between frames, what is left to the browser (a step runs over its
// deadline by as much as it takes).
constexpr auto kWarmUpMargin = std::chrono::microseconds(3000);

bool InGame(Engine& engine) { return engine.panels().Find("RemoveGamePanel") != nullptr; }

// The trees kept built ahead (SparePlan.h), made until `deadline`: each is a short step (a tile is
// three nodes), so they are made in a game's idle time too, where the next board's tiles are made
// while this one is played. Returns whether any is still missing.
bool MakeSpares(Resources& resources, std::chrono::steady_clock::time_point deadline) {
  while (resources.SparesMissing() && std::chrono::steady_clock::now() < deadline) resources.MakeSpare();
  return resources.SparesMissing();
}

// A digest of the save folder (names and bytes of its files): when it changes, a save was made
// and is written through to the browser's storage. It is read only after the save store wrote
// something (SaveStore::Changes moved), not every frame; the digest then tells a real change
// from a write of the same bytes (file times there only count whole seconds).
uint64_t FolderDigest(const std::filesystem::path& dir) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
  };
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    mix(name.data(), name.size() + 1);
    std::ifstream in(entry.path(), std::ios::binary);
    char buf[4096];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) mix(buf, static_cast<size_t>(in.gcount()));
  }
  return h;
}

struct BrowserRun {
  explicit BrowserRun(std::unique_ptr<Engine> e) : engine(std::move(e)), window(engine->resources()), runner(*engine, static_cast<float>(FixedStepper::kStep)) {}
  std::unique_ptr<Engine> engine;
  sdl::SdlWindow window;
  std::unique_ptr<AudioDevice> audio;
  ScriptRunner runner;  // answers the page's state() as a script's `state` line
  FixedStepper stepper;  // the window's clock: 1/60 s steps, at most six a pass
  WarmUp warmUp;         // what the game's moments need, made in the frames' spare time
  uint64_t savedDigest = 0;
  uint64_t seenChanges = 0;  // SaveStore::Changes() when the folder was last looked at
  bool drawn = false;
  std::chrono::steady_clock::time_point firstFrame;
  bool warmedUp = false;  // the work done ahead all done (said once in the log)
  bool capturing = false;
  std::string answer;  // the text last handed to the page
};

// Everything one pass touches outlives main: the browser calls the loop after main returned.
BrowserRun* gRun = nullptr;

void WriteThroughSaves(BrowserRun& run) {
  if (SaveStore::Changes() == run.seenChanges) return;
  run.seenChanges = SaveStore::Changes();
  const uint64_t digest = FolderDigest(run.engine->saves().dir());
  if (digest == run.savedDigest) return;
  run.savedDigest = digest;
  tile_web_saves_changed();
}

// What the last frames changed of the game in progress, kept now and written through.
void KeepGame(BrowserRun& run) {
  if (RemoveGameManager::Exists()) RemoveGameManager::Instance()->KeepGame();
  WriteThroughSaves(run);
}

void Close(BrowserRun& run) {
  emscripten_cancel_main_loop();
  KeepGame(run);
  run.engine->SetAudioDevice(nullptr);
  run.audio.reset();
  Log::Info("the game was closed");
  tile_web_closed();
}

// Once the work done ahead has all been done: how long it took from the first frame (a player
// who taps Play sooner meets some of it at its moment).
void NoteWarmUpDone(BrowserRun& run) {
  if (run.warmedUp || !run.warmUp.done()) return;
  run.warmedUp = true;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.firstFrame).count();
  std::ostringstream line;
  line << "work done ahead: " << run.warmUp.ran() << " steps, " << std::fixed << std::setprecision(1) << seconds << " s after the first frame";
  Log::Info(line.str());
}

void Pass() {
  const auto passStart = std::chrono::steady_clock::now();
  BrowserRun& run = *gRun;
  Engine& engine = *run.engine;
  if (!run.window.Poll(engine.input()) || engine.quitRequested()) {
    Close(run);
    return;
  }
  // The ad network's callbacks since the last pass, before the game steps (an ad's hold first).
  DeliverBrowserAdEvents();
  // A hidden page, or one the page holds (a phone on its side): time stands still. A page that
  // merely lost the focus stays in sight and plays on.
  engine.SetPaused(run.window.minimized() || PageHoldsGame());
  for (int steps = run.stepper.Advance(); steps > 0; --steps) engine.Frame(static_cast<float>(FixedStepper::kStep));
  if (engine.paused()) {
    engine.input().ClearFrame();
  } else {
    run.window.renderer().Render(engine.root());
    run.window.Present();
    if (!run.drawn) {
      run.drawn = true;
      run.firstFrame = std::chrono::steady_clock::now();
      tile_web_first_frame();
      BrowserAdsFirstFrame();
    } else if (!InGame(engine)) {
      // What the tap on Play builds, before what it draws.
      const auto deadline = passStart + kWarmUpIdle;
      if (!MakeSpares(engine.resources(), deadline) && !run.warmUp.done()) {
        if (std::chrono::steady_clock::now() < deadline) run.warmUp.RunUntil(deadline);
        NoteWarmUpDone(run);
      }
    }
  }
  // What the frame changed of the game in progress and of the saves is written after it, not
  // within it (RemoveGameManager::KeepsBetweenFrames); the work done ahead goes on in the page's
  // idle time too, while the main screen waits.
  const bool toWrite = (RemoveGameManager::Exists() && RemoveGameManager::Instance()->keepPending()) || SaveStore::Changes() != run.seenChanges;
  const bool ahead = run.drawn && ((!run.warmUp.done() && !InGame(engine)) || engine.resources().SparesMissing() ||
                                   run.window.scene().texts().lettersAheadPending());
  if (toWrite || ahead) tile_web_after_frame(toWrite ? 1 : 0);
}

// Between frames: the game in progress kept when due, the saves written through, and work done
// ahead for `spareMs` (what the browser says it has to spare): the trees and the figures' letters
// any time, the rest on the main screen.
void BetweenFrames(BrowserRun& run, double spareMs) {
  const auto start = std::chrono::steady_clock::now();
  if (RemoveGameManager::Exists()) RemoveGameManager::Instance()->KeepGameIfDue();
  WriteThroughSaves(run);
  // A keep not yet due (a write less than the interval ago) comes back after a later frame.
  // A step is never cut short: one that may run long is not begun with little time left.
  const auto spare = std::chrono::microseconds(static_cast<long long>(std::clamp(spareMs, 0.0, 50.0) * 1000));
  if (spare <= kWarmUpMargin) return;
  if (MakeSpares(run.engine->resources(), start + spare - kWarmUpMargin)) return;
  if (run.window.scene().texts().MakeLettersAhead(start + spare - kWarmUpMargin)) return;
  if (!run.warmUp.done() && !InGame(*run.engine)) {
    run.warmUp.RunUntil(start + spare - kWarmUpMargin);
    NoteWarmUpDone(run);
  }
}
}  // namespace

int RunInBrowser(std::unique_ptr<Engine> engine, const Options&) {
  gRun = new BrowserRun(std::move(engine));
  BrowserRun& run = *gRun;
  run.engine->resources().Init();
  // The browser paces the frames (one pass per animation frame): no waiting in Present.
  sdl::WindowOptions window;
  window.vsync = false;
  if (!run.window.Open(window)) {
    std::cerr << "the game cannot draw in this browser (see the log)" << std::endl;
    return 1;
  }
  run.audio = sdl::OpenAudioDevice();
  run.engine->SetAudioDevice(run.audio.get());
  AdMob::SetDensityProvider([] { return gRun->window.Dpi(); });
  InstallBrowserAds();
  // The save folder is in memory here (written through to the browser's storage after the frame,
  // WriteThroughSaves): waiting for it on a disk does nothing but cost a folder's opening per save.
  run.engine->saves().SetDurable(false);
  BootGame(*run.engine);
  AddGameCommands(run.runner);
  RemoveGameManager::KeepsBetweenFrames = true;
  PlanSpares(run.engine->resources());
  PlanWarmUp(run.warmUp, run.window.renderer());
  // What was read from the storage is what is there already.
  run.savedDigest = FolderDigest(run.engine->saves().dir());
  run.seenChanges = SaveStore::Changes();
  tile_web_keep_on_hide();
  // Never returns: the browser calls Pass once per animation frame from now on.
  emscripten_set_main_loop(Pass, 0, 1);
  return 0;
}

}  // namespace tr

extern "C" {

// Called by the page as it is hidden or goes away (tile_web_keep_on_hide).
EMSCRIPTEN_KEEPALIVE void tile_web_keep_game() {
  if (tr::gRun) tr::KeepGame(*tr::gRun);
}

// Called by the page between frames (tile_web_after_frame), with the milliseconds it has to spare.
EMSCRIPTEN_KEEPALIVE void tile_web_between_frames(double spareMs) {
  if (tr::gRun) tr::BetweenFrames(*tr::gRun, spareMs);
}

// window.tileRescue.state(): the text of a script's `state` line. Its "log" holds the lines
// since the previous call (none before the first).
EMSCRIPTEN_KEEPALIVE const char* tile_web_state() {
  using namespace tr;
  if (!gRun) return "";
  if (!gRun->capturing) {
    Log::SetCapture(true);
    gRun->capturing = true;
  }
  std::ostringstream out;
  gRun->runner.Execute("state", out);
  gRun->answer = out.str();
  while (!gRun->answer.empty() && gRun->answer.back() == '\n') gRun->answer.pop_back();
  return gRun->answer.c_str();
}

// window.tileRescue.locate(target): where a node's centre is on the canvas, in canvas element
// pixels, as {"x", "y", "width", "height"} (the last two: the canvas element's pixels), or
// {"error"}. A target is a script's node path ("RemoveGameMainPanel/Start_Button") or
// "piece board|hard|held|slot INDEX".
EMSCRIPTEN_KEEPALIVE const char* tile_web_locate(const char* target) {
  using namespace tr;
  if (!gRun) return "";
  std::string error;
  Node* node = nullptr;
  const auto words = SplitWords(target ? target : "");
  if (words.size() == 3 && words[0] == "piece")
    node = FindPieceNode({words[1], words[2]}, &error);
  else
    node = gRun->runner.ResolvePath(target ? target : "", &error);
  nlohmann::json answer;
  if (!node) {
    answer["error"] = error;
  } else {
    const Vec2 size = node->Size();
    const Vec2 centre{(0.5f - node->rect.pivot.x) * size.x, (0.5f - node->rect.pivot.y) * size.y};
    int w = 0, h = 0;
    gRun->window.DrawableSize(&w, &h);
    const sdl::Letterbox box = sdl::Letterbox::Fit(w, h, gRun->window.scene().safeArea());
    const Affine world = node->WorldMatrix();
    const Vec2 p = box.ToPixel(world.Apply(centre));
    // Its size on the screen, and a text's letters: what a finger and an eye meet.
    const float sx = box.scale * std::hypot(world.m[0][0], world.m[1][0]), sy = box.scale * std::hypot(world.m[0][1], world.m[1][1]);
    answer = {{"x", p.x}, {"y", p.y}, {"width", w}, {"height", h}, {"w", size.x * sx}, {"h", size.y * sy}};
    if (const auto* text = node->GetComponent<Text>()) answer["font"] = text->fontSize * std::max(sx, sy);
  }
  gRun->answer = answer.dump();
  return gRun->answer.c_str();
}

// window.tileRescue's page: the sides of the canvas a phone's notch, corners and home bar cover,
// in canvas element pixels (the page's env(safe-area-inset-*)). The game keeps its canvas inside
// them; the background fills the rest.
EMSCRIPTEN_KEEPALIVE void tile_web_safe_area(float top, float right, float bottom, float left) {
  using namespace tr;
  if (gRun) gRun->window.scene().SetSafeArea({top, right, bottom, left});
}

}  // extern "C"

#endif
