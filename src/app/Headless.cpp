#include "app/Headless.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "app/Replay.h"
#include "app/StateDump.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/Frontend.h"
#include "platform/Log.h"
#include "platform/ScriptRunner.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SdlAudioDevice.h"

namespace tr {

constexpr float kStep = 1.0f / 60.0f;

namespace {

// The run itself; the caller finishes the recording.
int Run(Engine& engine, const Options& options, const Recording* replay, Recorder* recorder) {
  auto beforeFrame = [&] {
    if (recorder) recorder->BeforeFrame();
  };
  if (options.bot) return RunBotHeadless(engine, options.games, beforeFrame);
  // With --sound a script plays through the sound device and keeps to real time, so that what is
  // heard lines up with the game (to record the mix with SDL's disk audio driver, say).
  std::unique_ptr<AudioDevice> audio;
  if (options.sound) audio = sdl::OpenAudioDevice();
  const auto opened = std::chrono::steady_clock::now();
  engine.SetAudioDevice(audio.get());
  struct Unplug {
    Engine& e;
    ~Unplug() { e.SetAudioDevice(nullptr); }  // the engine outlives the device
  } unplug{engine};
  BootGame(engine);
  std::unique_ptr<Renderer> renderer;
  auto shoot = [&](const std::string& file) {
    if (!renderer) renderer = sdl::CreateOffscreenRenderer(engine.resources());
    if (!renderer) return false;
    renderer->Render(engine.root());
    return renderer->SavePng(file);
  };
  const auto started = std::chrono::steady_clock::now();
  // Where the game's clock starts in the recording, so that an event at a game time can be
  // found in it.
  if (audio)
    Log::Info("sound: game time 0 is " + std::to_string(std::chrono::duration<double>(started - opened).count()) +
              " s into the sound output");
  ScriptRunner runner(engine, kStep);
  AddGameCommands(runner);
  runner.screenshotHook = shoot;
  runner.frameHook = [&] {
    beforeFrame();
    engine.Frame(kStep);
    if (audio) std::this_thread::sleep_until(started + std::chrono::duration<double>(engine.time()));
  };
  if (replay) {
    // The recorded run first, frame by frame; a script given with it runs after its last frame.
    Replayer player(*replay);
    while (!player.finished(engine) && !engine.quitRequested()) {
      player.BeforeFrame(engine);
      engine.Frame(kStep);
    }
  }
  if (!options.script.empty()) {
    if (options.script == "-") return runner.Run(std::cin, std::cout);
    std::ifstream in(options.script);
    if (!in) {
      std::cerr << "cannot read script '" << options.script << "'" << std::endl;
      return 2;
    }
    return runner.Run(in, std::cout);
  }
  if (!replay) runner.RunFrames(options.screenshot.empty() ? 1 : 30);
  if (!options.screenshot.empty() && !shoot(options.screenshot)) {
    std::cerr << "screenshot to '" << options.screenshot << "' failed" << std::endl;
    return 2;
  }
  return 0;
}

}  // namespace

int RunHeadless(Engine& engine, const Options& options, const Recording* replay) {
  std::unique_ptr<Recorder> recorder;
  if (!options.record.empty()) {
    recorder = std::make_unique<Recorder>(engine, options.record, engine.config().seed, options.ads);
    if (!recorder->ok()) {
      std::cerr << "cannot write the recording '" << options.record << "'" << std::endl;
      return 2;
    }
  }
  int status = Run(engine, options, replay, recorder.get());
  // The end of a run is a window closed: what its last frame changed is kept too.
  if (RemoveGameManager::Exists()) RemoveGameManager::Instance()->KeepGame();
  std::string error;
  if (recorder && !recorder->Finish(&error)) {
    std::cerr << error << std::endl;
    if (status == 0) status = 2;
  }
  return status;
}

}  // namespace tr
