#include "app/Headless.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "app/Replay.h"
#include "app/StateDump.h"
#include "platform/Engine.h"
#include "platform/Frontend.h"
#include "platform/Log.h"
#include "platform/ScriptRunner.h"
#include "platform/sdl/Offscreen.h"

namespace tr {

constexpr float kStep = 1.0f / 60.0f;

namespace {

// The run itself; the caller finishes the recording.
int Run(Engine& engine, const Options& options, const Recording* replay, Recorder* recorder) {
  auto beforeFrame = [&] {
    if (recorder) recorder->BeforeFrame();
  };
  if (options.bot) return RunBotHeadless(engine, options.games, beforeFrame);
  BootGame(engine);
  std::unique_ptr<Renderer> renderer;
  auto shoot = [&](const std::string& file) {
    if (!renderer) renderer = sdl::CreateOffscreenRenderer(engine.resources());
    if (!renderer) return false;
    renderer->Render(engine.root());
    return renderer->SavePng(file);
  };
  ScriptRunner runner(engine, kStep);
  AddGameCommands(runner);
  runner.screenshotHook = shoot;
  runner.frameHook = [&] {
    beforeFrame();
    engine.Frame(kStep);
  };
  if (replay) {
    // The recorded run first, frame by frame; a script given with it runs after its last frame.
    Replayer player(*replay);
    while (!player.finished(engine)) {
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
  std::string error;
  if (recorder && !recorder->Finish(&error)) {
    std::cerr << error << std::endl;
    if (status == 0) status = 2;
  }
  return status;
}

}  // namespace tr
