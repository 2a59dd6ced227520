// Scenarios: timed actions that drive a run as a player (and the outside world) would, one JSON object
// per line, {"t": SECONDS, ACTION}:
//   "joystick": [x, y]        the stick, each axis -1..1, held until the next joystick line
//   "press": true|false       the pointer goes down / up at the centre of the screen
//   "key": NAME               a key pressed, released the next frame ("escape", "space", "a"...)
//   "button": OPERATION       the visible, active button bound to that operation is pressed
//   "button": {"op": O, "arg": V}   the same for the button bound to O with the argument V
//   "invoke": {"tag": T, "op": O, "args": [V]}   operation O of the first component that has it, on
//                             the active object tagged T, with the arguments it takes (args optional;
//                             the registered operations take none or one)
//   "store": {KEY: VALUE}     saved keys written (whole numbers; null deletes the key)
//   "ads": {"ready": BOOL}    whether every ad placement has an ad to show; "watched": false makes
//                             the headless videos close early, without their reward (either or both)
//   "remote": {KEY: VALUE}    remote configuration values (booleans and numbers)
//   "clock": "YYYY-MM-DDTHH:MM:SS"   the device's local time from now on, advancing with the run
//   "autoplay": BOOL          the bot on or off
//   "ui": true                one "ui" trace line listing every shown interface element
//   "quit": true              the run ends
// t counts seconds since launch on the unscaled clock, so a paused game still follows its scenario.
// Actions run in order of t (lines of one t in file order), just before the first frame that begins at
// or after t. The t = 0 lines that set up the world (store, remote, clock, ads) run before the first
// scene loads, so start-up already sees them. A line that cannot be read, or an action that cannot be
// carried out, is reported with its line number and the run goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"

namespace shackle {

enum class ScenarioKind { Joystick, Press, Key, Button, Invoke, Store, Ads, Remote, Clock, Autoplay, Quit, Ui };

struct ScenarioAction {
  int line = 0;  // 1-based line of the scenario file
  double t = 0;
  ScenarioKind kind = ScenarioKind::Quit;
  Vector2 axes;       // joystick
  bool flag = false;  // press, autoplay
  std::optional<bool> ready, watched;  // ads
  std::string text;   // key, button, clock
  std::string tag;    // invoke
  std::string op;     // invoke
  OperationArgument argument;              // button: the bound argument (none: any binding)
  std::vector<OperationArgument> arguments;  // invoke
  std::vector<std::pair<std::string, std::optional<int32_t>>> keys;  // store: nullopt deletes
  std::vector<std::pair<std::string, RemoteValue>> remote;
};

struct ScenarioProblem {
  int line = 0;
  std::string message;
};

struct Scenario {
  std::vector<ScenarioAction> actions;    // sorted by t, file order within one t
  std::vector<ScenarioProblem> problems;  // lines that could not be read, in file order
};

// A button as a scenario line asks for it, for messages: "Store", or "SelectItem" with argument 3.
std::string DescribeButton(std::string_view operation, const OperationArgument& argument);

// Reads scenario text; blank lines are skipped.
Scenario ParseScenario(std::string_view text);
// Reads a scenario file; false with a one-line reason when it cannot be opened.
bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error);

class ScenarioRunner {
 public:
  // Presses the visible, active button bound to an operation (with that argument, unless it is
  // none); false with the reason when there is none.
  using ButtonHook =
      std::function<bool(const std::string& operation, const OperationArgument& argument, std::string& error)>;
  // Writes the "ui" trace line; false with the reason when it cannot.
  using UiHook = std::function<bool(std::string& error)>;
  // Switches the bot on or off; false with the reason when it cannot.
  using AutoplayHook = std::function<bool(bool on, std::string& error)>;
  // Where lines that could not be read or carried out go (the trace, or standard error).
  using ProblemSink = std::function<void(int line, const std::string& message)>;

  // Drives `engine` (its Input, store, outside services and local time); the engine must outlive the
  // runner.
  ScenarioRunner(Engine& engine, Scenario scenario, ProblemSink problems);

  // Until the interface provides one, "button" lines are reported as having no button to press; until
  // the gameplay provides the bot, so are "autoplay" lines.
  void SetButtonHook(ButtonHook hook) { buttonHook_ = std::move(hook); }
  void SetAutoplayHook(AutoplayHook hook) { autoplayHook_ = std::move(hook); }
  // Without one, "ui" lines are reported as having no trace to write to.
  void SetUiHook(UiHook hook) { uiHook_ = std::move(hook); }
  // The screen in pixels; "press" lands at its centre.
  void SetScreenSize(Vector2 size) { screenSize_ = size; }

  // Before the first scene loads: reports the lines that could not be read, then runs the t = 0 lines
  // that set up the world (store, remote, clock, ads).
  void RunStartup();
  // Before each frame: releases the keys the previous frame pressed, then runs every action due by the
  // engine's unscaled time.
  void RunDue();

  bool QuitRequested() const { return quit_; }
  // Every action has run.
  bool Done() const { return next_ >= scenario_.actions.size(); }

 private:
  void Run(const ScenarioAction& action);
  bool Carry(const ScenarioAction& action, std::string& error);
  bool RunInvoke(const ScenarioAction& action, std::string& error);

  Engine& engine_;
  Scenario scenario_;
  std::vector<bool> ran_;
  size_t next_ = 0;
  ProblemSink problems_;
  ButtonHook buttonHook_;
  AutoplayHook autoplayHook_;
  UiHook uiHook_;
  Vector2 screenSize_{540, 960};
  std::vector<std::string> keysToRelease_;
  bool quit_ = false;
};

}  // namespace shackle
