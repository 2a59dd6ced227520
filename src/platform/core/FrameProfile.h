// Where a frame's time goes, for benchmarks and profiling runs: attached to an Engine, it is told the
// cost of every component call by the component's class, every service call by the service, and the
// engine's own passes (starts, delayed calls, routines, the end-of-frame sweep). Detached (the default),
// the engine pays one test of a pointer per call.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace shackle {

class ComponentClass;
class EngineService;

// The part of the frame a cost was spent in (the engine's order of a frame, Engine.h).
enum class FramePass { Start, PhysicsStep, Frame, Invokes, Routines, LateFrame, EndFrame };
constexpr int kFramePassCount = int(FramePass::EndFrame) + 1;

class FrameProfile {
 public:
  using Clock = std::chrono::steady_clock;

  // One thing the time was spent on: a component class, a service, or one of the engine's passes.
  struct Entry {
    std::string name;          // the component class's name, the service's type name, or the pass's
    bool service = false;
    double seconds[kFramePassCount] = {};  // by FramePass
    double Total() const;
  };

  // Sums since the last Reset, in the order first met (an entry, once met, keeps its place).
  const std::vector<Entry>& Entries() const { return entries_; }
  void Reset();

  // Called by the engine around each call it makes.
  static Clock::time_point Now() { return Clock::now(); }
  void AddComponent(const ComponentClass& cls, FramePass pass, Clock::time_point since);
  void AddService(const EngineService& service, FramePass pass, Clock::time_point since);
  void AddPass(FramePass pass, Clock::time_point since);

 private:
  Entry& EntryFor(const void* key, const std::string& name, bool service);

  std::vector<Entry> entries_;
  std::unordered_map<const void*, size_t> index_;  // by component class or service
};

const char* FramePassName(FramePass pass);

}  // namespace shackle
