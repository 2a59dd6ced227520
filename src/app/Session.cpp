// The scenario and trace of one run of the executable.
#include "app/Session.h"

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

bool RunSession::Open(const std::string& scenarioPath, const std::string& tracePath, std::string& error) {
  if (!scenarioPath.empty()) {
    scenario_ = std::make_unique<Scenario>();
    if (!LoadScenario(scenarioPath, *scenario_, error)) return false;
  }
  if (!tracePath.empty()) {
    trace_ = Trace::Open(tracePath, error);
    if (!trace_) return false;
    tracePath_ = tracePath;
  }
  return true;
}

void RunSession::Start(Engine& engine, Vector2 screenSize) {
  if (!scenario_) {
    if (trace_) trace_->Attach(engine);
    return;
  }
  Trace* trace = trace_.get();
  // Without a trace a scenario's problems still reach the person running it.
  auto problems = [trace](int line, const std::string& message) {
    if (trace)
      trace->ScenarioError(line, message);
    else
      LogError("shacklerun: scenario line %d: %s", line, message.c_str());
  };
  runner_ = std::make_unique<ScenarioRunner>(engine, std::move(*scenario_), problems);
  scenario_.reset();
  // The progress a recorded run began with was there before it, not written by it: the trace does
  // not hear it.
  runner_->RunSavedProgress();
  if (trace_) trace_->Attach(engine);
  if (trace)
    runner_->SetUiHook([trace, &engine](std::string&) {
      trace->Ui(engine.Service<UiService>().ShownElements());
      return true;
    });
  runner_->SetScreenSize(screenSize);
  runner_->RunStartup();
}

void RunSession::BeforeFrame() {
  if (runner_) runner_->RunDue();
}

void RunSession::Finish() {
  if (trace_) trace_->Final();
}

}  // namespace shackle
