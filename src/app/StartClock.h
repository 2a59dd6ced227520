// --time-start: how long a launch takes to show its first frame, stage by stage, in wall time and in
// CPU time over all the process's threads (the GL driver draws on threads of its own).
#pragma once

#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

namespace shackle {

// Stages timed one after another, each in wall time and in the CPU time of one clock.
class StageClock {
 public:
  // Ends the stage that ran since the last mark (or since the clock began) under this name.
  void Mark(const char* stage);

 protected:
  struct Stage {
    std::string name;
    double wallMs, cpuMs;
    bool beside = false;
  };
  explicit StageClock(clockid_t cpuClock);
  static double Ms(clockid_t clock);

  clockid_t cpuClock_;
  std::vector<Stage> stages_;
  double lastWallMs_ = 0, lastCpuMs_ = 0;
};

// Stages run on a thread beside the one the StartClock marks (the game read while the window opens),
// each timed in that thread's own CPU time. Marked by that thread only.
class BesideClock : public StageClock {
 public:
  BesideClock() : StageClock(CLOCK_THREAD_CPUTIME_ID) {}
  // Lists the stages `other` timed on a thread of its own (finished by now) after this one's so far.
  void Add(const BesideClock& other);

 private:
  friend class StartClock;
};

class StartClock : public StageClock {
 public:
  // Starts at main(); what the process spent before (loading its libraries) counts as the first
  // stage's CPU time, which is all of it that the process itself can see. The process clock sums
  // every thread, those that have ended included.
  StartClock();

  using StageClock::Mark;
  // The same, for a stage that ran while `beside`'s thread (finished by now) ran its stages: those
  // are listed after this one with their own times, and the CPU time they took is not counted again
  // in this one's, so the stages' CPU times still add up to the total.
  void Mark(const char* stage, const BesideClock& beside);

  // One JSON line: the total wall time from main and CPU time from exec, each stage's, and the
  // moment of the last mark on CLOCK_MONOTONIC ("shown_ns"), so a program that launched this one can
  // count the wall time from its own start. A stage run beside another says so ("beside": true).
  std::string Report() const;

 private:
  double startWallMs_ = 0;
};

}  // namespace shackle
