// What frames allocated, told apart by who asked: the game and the engine layer it runs on, or the
// physics layer's own lists (contact pairs, query results) growing to a new size, so that a failure says
// where to look. A few call stacks of each are kept for the failure message. Needs CountingNew.cpp linked
// in, and -rdynamic for the game's names in the stacks.
#pragma once

#include <string>
#include <vector>

#include "CountingNew.h"

namespace shackle::testing {

class FrameAllocations {
 public:
  long game = 0;
  long physics = 0;
  int frames = 0;
  std::string gameStacks, physicsStacks;

  // Runs one frame with `run`, begun at game time `t`, and counts what it allocated, unless `leaveOut`
  // then holds (an event happened in it, not a steady frame). False when it was left out.
  template <class Run, class LeaveOut>
  bool Measure(double t, Run&& run, LeaveOut&& leaveOut) {
    KeepAllocationStacks(kStacksPerFrame);
    long before = AllocationCount();
    run();
    long allocated = AllocationCount() - before;
    std::vector<std::string> stacks = KeptAllocationStacks();
    if (leaveOut()) return false;
    ++frames;
    for (const std::string& stack : stacks) Add(stack, t);
    // Those past the stacks kept count as the game's: nothing is excused unseen.
    game += allocated - long(stacks.size());
    return true;
  }

 private:
  static constexpr int kStacksPerFrame = 16;

  // The first named frame of a stack that is not the standard library's: where the allocation was asked.
  static std::string Asker(const std::string& stack) {
    size_t at = 0;
    while (at < stack.size()) {
      size_t end = stack.find('\n', at);
      std::string frame = stack.substr(at, end - at);
      at = end == std::string::npos ? stack.size() : end + 1;
      bool unnamed = frame.find('/') != std::string::npos || frame.find("(+0x") != std::string::npos;
      bool library = frame.rfind("std::", 0) == 0 || frame.rfind("void std::", 0) == 0 ||
                     frame.rfind("__gnu_cxx::", 0) == 0;
      if (!unnamed && !library) return frame;
    }
    return "";
  }

  static bool InPhysicsLayer(const std::string& stack) {
    std::string asker = Asker(stack);
    for (const char* owner : {"bt", "shackle::BulletWorld::", "shackle::PhysicsWorld::", "shackle::PhysicsService::"})
      if (asker.rfind(owner, 0) == 0) return true;
    return false;
  }

  void Add(const std::string& stack, double t) {
    bool physicsLayer = InPhysicsLayer(stack);
    ++(physicsLayer ? physics : game);
    std::string& stacks = physicsLayer ? physicsStacks : gameStacks;
    std::string shown = stack.substr(0, stack.find("shackle::Engine::Frame"));
    if (stacks.find(shown) == std::string::npos && stacks.size() < 6000)
      stacks += "\n at t " + std::to_string(t) + " s:\n" + shown;
  }
};

}  // namespace shackle::testing
