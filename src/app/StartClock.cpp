// The stages of a launch, timed on the monotonic clock and the process's (or a thread's) CPU clock.
#include "app/StartClock.h"

namespace shackle {

double StageClock::Ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

StageClock::StageClock(clockid_t cpuClock)
    : cpuClock_(cpuClock), lastWallMs_(Ms(CLOCK_MONOTONIC)), lastCpuMs_(Ms(cpuClock)) {}

void StageClock::Mark(const char* stage) {
  const double wall = Ms(CLOCK_MONOTONIC), cpu = Ms(cpuClock_);
  stages_.push_back({stage, wall - lastWallMs_, cpu - lastCpuMs_});
  lastWallMs_ = wall;
  lastCpuMs_ = cpu;
}

void BesideClock::Add(const BesideClock& other) {
  stages_.insert(stages_.end(), other.stages_.begin(), other.stages_.end());
}

StartClock::StartClock() : StageClock(CLOCK_PROCESS_CPUTIME_ID), startWallMs_(lastWallMs_) {
  // CPU time before main (the dynamic loader, the libraries' own start-up) is the process's first stage.
  stages_.push_back({"libraries", 0.0, lastCpuMs_});
}

void StartClock::Mark(const char* stage, const BesideClock& beside) {
  Mark(stage);
  const size_t marked = stages_.size() - 1;
  for (const Stage& b : beside.stages_) {
    stages_[marked].cpuMs -= b.cpuMs;
    stages_.push_back({b.name, b.wallMs, b.cpuMs, true});
  }
}

std::string StartClock::Report() const {
  char number[200];
  std::snprintf(number, sizeof number, "{\"wall_ms\": %.3f, \"cpu_ms\": %.3f, \"shown_ns\": %.0f, \"stages\": [",
                lastWallMs_ - startWallMs_, lastCpuMs_, lastWallMs_ * 1e6);
  std::string line = number;
  for (size_t i = 0; i < stages_.size(); ++i) {
    std::snprintf(number, sizeof number, "%s{\"name\": \"%s\", \"wall_ms\": %.3f, \"cpu_ms\": %.3f%s}",
                  i ? ", " : "", stages_[i].name.c_str(), stages_[i].wallMs, stages_[i].cpuMs,
                  stages_[i].beside ? ", \"beside\": true" : "");
    line += number;
  }
  return line + "]}";
}

}  // namespace shackle
