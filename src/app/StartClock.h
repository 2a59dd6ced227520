// --time-start: how long a launch takes to show its first frame, stage by stage, in wall time and in
// CPU time over all the process's threads (the GL driver draws on threads of its own).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace shackle {

// Stages run on a thread beside the one the StartClock marks (the game read while the window opens),
// each timed in wall time and in that thread's own CPU time. Marked by that thread only.
class BesideClock {
 public:
  BesideClock();
  // Ends the stage that ran on this thread since the last mark (or since construction).
  void Mark(const char* stage);
  // Lists the stages `other` timed on a thread of its own (finished by now) after this one's so far.
  void Add(const BesideClock& other);

 private:
  friend class StartClock;
  struct Stage {
    std::string name;
    double wallMs, cpuMs;
  };
  std::vector<Stage> stages_;
  double lastWallMs_ = 0, lastCpuMs_ = 0;
};

class StartClock {
 public:
  // Starts at main(); what the process spent before (loading its libraries) counts as the first
  // stage's CPU time, which is all of it that the process itself can see.
  StartClock();

  // Ends the stage that ran since the last mark (or since main) under this name.
  void Mark(const char* stage);
  // The same, for a stage that ran while `beside`'s thread (finished by now) ran its stages: those
  // are listed after this one with their own times, and the CPU time they took is not counted again
  // in this one's, so the stages' CPU times still add up to the total.
  void Mark(const char* stage, const BesideClock& beside);

  // One JSON line: the total wall time from main and CPU time from exec, each stage's, and the
  // moment of the last mark on CLOCK_MONOTONIC ("shown_ns"), so a program that launched this one can
  // count the wall time from its own start. A stage run beside another says so ("beside": true).
  std::string Report() const;

 private:
  struct Stage {
    std::string name;
    double wallMs, cpuMs;
    bool beside = false;
  };
  static double WallNowMs();
  static double CpuNowMs();

  std::vector<Stage> stages_;
  double startWallMs_ = 0, lastWallMs_ = 0, lastCpuMs_ = 0;
};

}  // namespace shackle
