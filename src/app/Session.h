// What --scenario and --trace add to a run of the executable: opening both files, hooking the trace
// into the engine, driving the scenario before each frame, and the trace's closing line.
#pragma once

#include <memory>
#include <string>

#include "app/Scenario.h"
#include "app/Trace.h"
#include "platform/core/Core.h"

namespace shackle {

class RunSession {
 public:
  // Opens the scenario and the trace (either path may be empty for none); false with a one-line
  // reason when a file cannot be opened.
  bool Open(const std::string& scenarioPath, const std::string& tracePath, std::string& error);

  // Between Open and Start: the scenario as read (null without one), for what a recording says about
  // the run that replays it.
  const Scenario* OpenedScenario() const { return scenario_.get(); }

  // Before the first scene loads, after the store is in place: a recording's saved progress goes into
  // the store, then the trace starts listening, the scenario's unreadable lines are reported and its
  // t = 0 set-up lines run. screenSize is where "press" aims.
  void Start(Engine& engine, Vector2 screenSize);
  // Before each frame.
  void BeforeFrame();
  // A "quit" line ran.
  bool QuitRequested() const { return runner_ && runner_->QuitRequested(); }
  // At the end of the run: the trace's final line.
  void Finish();

  // The trace file's path as given, empty without a trace.
  const std::string& TracePath() const { return tracePath_; }

  // Null without a scenario; the executable sets its button and autoplay hooks here.
  ScenarioRunner* Runner() { return runner_.get(); }

 private:
  std::unique_ptr<Scenario> scenario_;  // until Start hands it to the runner
  std::unique_ptr<ScenarioRunner> runner_;
  std::unique_ptr<Trace> trace_;
  std::string tracePath_;
};

}  // namespace shackle
