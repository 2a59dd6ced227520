// The scenario and trace of one run of the executable.
#include "app/Session.h"

#include <csignal>
#include <cstdio>

#include "level/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"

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
  engine_ = &engine;
  if (trace_) trace_->Attach(engine);
  outcome_.trace = trace_.get();
  engine.Service<OutsideService>().SetObserver(&outcome_);
  if (!scenario_) return;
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
  runner_->SetScreenSize(screenSize);
  runner_->RunStartup();
}

void RunSession::BeforeFrame() {
  if (runner_) runner_->RunDue();
}

void RunSession::Finish() {
  if (trace_) trace_->Final();
}

std::string RunSession::Summary(int stopSignal) const {
  double seconds = engine_ ? engine_->Time().unscaledTime : 0.0;
  int level = 0, world = 0;
  if (engine_) {
    ProgressStore& saved = Saved(*engine_);
    level = saved.GetInt(keys::kProgressLevel);
    world = saved.GetInt(keys::kWorld);
  }
  const char* result = outcome_.lastOp == "FinishLevel" ? "won"
                       : outcome_.lastOp == "FailLevel" ? "lost"
                       : outcome_.lastOp == "StartLevel" ? "playing"
                                                         : "not started";
  char head[160];
  std::snprintf(head, sizeof head, "shacklerun: %s%.1f s of game time, level %d (world %d) %s; trace: ",
                stopSignal == SIGINT    ? "stopped by SIGINT after "
                : stopSignal == SIGTERM ? "stopped by SIGTERM after "
                                        : "",
                seconds, level, world, result);
  return head + (tracePath_.empty() ? std::string("none") : tracePath_);
}

// The outcome passes every effect on, in the order it came.
void RunSession::Outcome::OnAd(std::string_view service, std::string_view op, std::string_view placement) {
  if (trace) trace->OnAd(service, op, placement);
}
void RunSession::Outcome::OnDesign(std::string_view name, std::optional<double> value) {
  if (trace) trace->OnDesign(name, value);
}
void RunSession::Outcome::OnProgression(std::string_view status, std::string_view name) {
  if (trace) trace->OnProgression(status, name);
}
void RunSession::Outcome::OnStats(std::string_view op, std::string_view level, std::string_view score) {
  lastOp = std::string(op);
  if (trace) trace->OnStats(op, level, score);
}
void RunSession::Outcome::OnHaptic(std::string_view type) {
  if (trace) trace->OnHaptic(type);
}
void RunSession::Outcome::OnUrl(std::string_view address) {
  if (trace) trace->OnUrl(address);
}

}  // namespace shackle
