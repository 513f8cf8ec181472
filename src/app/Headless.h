// Runs the game without a window at a fixed 1/60 s step: scripts, one-shot screenshots.
#pragma once
#include "app/Options.h"

namespace tr {

class Engine;
struct Recording;

// With a recording, plays it back first (then the script, if any).
int RunHeadless(Engine& engine, const Options& options, const Recording* replay = nullptr);
int RunWindowed(Engine& engine, const Options& options);

}  // namespace tr
