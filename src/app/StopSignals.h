// SIGINT and SIGTERM as a request to end the run: the frame loop sees it, the run ends as a quit does
// (progress written, the trace's final line), and the exit status is the shell's 128 + signal.
#pragma once

namespace shackle {

// Takes SIGINT and SIGTERM for the program. Call before any SDL subsystem starts: SDL puts its own
// handlers (which turn a signal into a window-close event that a headless run never reads) only where
// the action is still the default, so it leaves these in place. A second signal while the first is
// still pending ends the program at once with the default action, for a run stuck before its loop.
void TakeStopSignals();

// The signal that asked the run to stop, or 0.
int StopSignal();

// The conventional exit status of a run ended by that signal: 130 for SIGINT, 143 for SIGTERM.
inline int StopStatus(int signal) { return 128 + signal; }

}  // namespace shackle
