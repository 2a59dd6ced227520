// The stop signals' handler: it only records which signal came, the frame loop does the rest.
#include "app/StopSignals.h"

#include <signal.h>

namespace shackle {

namespace {

volatile sig_atomic_t received = 0;

void OnStopSignal(int signal) {
  if (received != 0) {
    // Asked twice: whatever holds the run up, the person wants it gone.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  received = signal;
}

}  // namespace

void TakeStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Calls that were waiting go on: the loop checks the flag once per frame.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return received; }

}  // namespace shackle
