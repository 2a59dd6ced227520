// Test components that write down every call the engine makes, in order.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Core.h"

namespace shackle::testing {

// The shared call log of a test: "name:Hook" lines.
inline std::vector<std::string>& CallLog() {
  static std::vector<std::string> log;
  return log;
}

class Recorder : public Component {
 public:
  std::string Label = "r";
  void OnCreate() override { Log("Create"); }
  void OnStart() override { Log("Start"); }
  void OnFrame() override { Log("Frame"); }
  void OnPhysicsStep() override { Log("Step"); }
  void OnLateFrame() override { Log("Late"); }
  void OnShown() override { Log("Shown"); }
  void OnHidden() override { Log("Hidden"); }
  void OnDestroy() override { Log("Destroy"); }
  void Ping() { Log("Ping"); }
  void Pong() { Log("Pong"); }
  static void Describe(ClassBuilder<Recorder>& c) {
    SHACKLE_FIELD(c, Label);
    SHACKLE_OPERATION(c, Ping);
    SHACKLE_OPERATION(c, Pong);
  }
  void Log(const std::string& hook) { CallLog().push_back(Label + ":" + hook); }
};

// Calls that happened with the given hook only.
inline std::vector<std::string> Only(const std::string& hook) {
  std::vector<std::string> out;
  for (const auto& line : CallLog())
    if (line.size() > hook.size() && line.compare(line.size() - hook.size(), hook.size(), hook) == 0) out.push_back(line);
  return out;
}

}  // namespace shackle::testing
