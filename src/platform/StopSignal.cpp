#include "platform/StopSignal.h"

#include <signal.h>

#include <csignal>

namespace tr {

namespace {
volatile std::sig_atomic_t gCaught = 0;

void OnStop(int signal) {
  gCaught = signal;
  // The next one is not caught: a run that does not notice ends anyway.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(signal, &dfl, nullptr);
}
}  // namespace

void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int s : {SIGTERM, SIGINT}) ::sigaction(s, &sa, nullptr);
}

int StopSignalCaught() { return gCaught; }

}  // namespace tr
