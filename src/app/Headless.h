// Runs the game without a window at a fixed 1/60 s step: scripts, one-shot screenshots.
#pragma once
#include "app/Options.h"

namespace tr {

class Engine;

int RunHeadless(Engine& engine, const Options& options);
int RunWindowed(Engine& engine, const Options& options);

}  // namespace tr
