// SIGTERM and SIGINT as a request to stop, for runs without a window (a window gets them from
// SDL as a quit event). Once caught, Engine::quitRequested() is true: the frame loops end, the
// run finishes what it writes and cleans up, and the program exits with 128 + the signal.
#pragma once

namespace tr {

// Installs the handlers (no SA_RESTART: a read of standard input waiting for a script line
// returns, so the run ends there too). A second signal of the same kind ends the process at
// once, for a run that does not stop.
void CatchStopSignals();
// The signal caught (SIGTERM, SIGINT), or 0.
int StopSignalCaught();

}  // namespace tr
