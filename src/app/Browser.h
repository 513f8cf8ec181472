// The browser run (the WebAssembly build): the page owns the main loop, so the game runs one
// frame per animation frame, after main has returned.
#pragma once
#include <memory>

#include "app/Options.h"

namespace tr {

class Engine;

// Opens the canvas and starts the loop; returns only when the canvas cannot be opened.
int RunInBrowser(std::unique_ptr<Engine> engine, const Options& options);

}  // namespace tr
