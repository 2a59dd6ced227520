// --time-start: how long a launch takes to show its first frame, stage by stage, in wall time and in
// CPU time over all the process's threads (the GL driver draws on threads of its own).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace shackle {

class StartClock {
 public:
  // Starts at main(); what the process spent before (loading its libraries) counts as the first
  // stage's CPU time, which is all of it that the process itself can see.
  StartClock();

  // Ends the stage that ran since the last mark (or since main) under this name.
  void Mark(const char* stage);

  // One JSON line: the total wall time from main and CPU time from exec, each stage's, and the
  // moment of the last mark on CLOCK_MONOTONIC ("shown_ns"), so a program that launched this one can
  // count the wall time from its own start.
  std::string Report() const;

 private:
  struct Stage {
    std::string name;
    double wallMs, cpuMs;
  };
  static double WallNowMs();
  static double CpuNowMs();

  std::vector<Stage> stages_;
  double startWallMs_ = 0, lastWallMs_ = 0, lastCpuMs_ = 0;
};

}  // namespace shackle
