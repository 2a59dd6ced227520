// Scenarios: timed actions that drive a run as a player (and the outside world) would, one JSON object
// per line, {"t": SECONDS, ACTION}:
//   "joystick": [x, y]        the stick, each axis -1..1, held until the next joystick line
//   "press": true|false       the pointer goes down / up at the centre of the screen; with "at": [x, y]
//                             (pixels, origin bottom-left) there instead, and with "on": OPERATION on
//                             the shown button bound to that operation (at [x, y] when that point is
//                             on it, else at its centre). Held down, a later press line moves it.
//   "key": NAME               a key pressed, released the next frame ("escape", "space", "a"...)
//   "button": OPERATION       the visible, active button bound to that operation is pressed
//   "button": {"op": O, "arg": V}   the same for the button bound to O with the argument V
//   "invoke": {"tag": T, "op": O, "args": [V]}   operation O of the first component that has it, on
//                             the active object tagged T, with the arguments it takes (args optional;
//                             the registered operations take none or one)
//   "store": {KEY: VALUE}     saved keys written (whole numbers; null deletes the key)
//   "ads": {"ready": BOOL}    whether every ad placement has an ad to show; "placements": {NAME:
//                             BOOL} sets single placements after it; "watched": false makes the
//                             headless videos close early, without their reward; "cards" (at t = 0)
//                             chooses how full-screen ads show whatever the window: true as cards
//                             counting down in game time (windowed play), false answered at once
//                             (headless). Any of them may be given alone.
//   "remote": {KEY: VALUE}    remote configuration values (booleans and numbers)
//   "clock": "YYYY-MM-DDTHH:MM:SS"   the device's local time from now on, advancing with the run
//   "autoplay": BOOL          the bot on or off
//   "ui": true                one "ui" trace line listing every shown interface element
//   "quit": true              the run ends
//   "focus": BOOL             the window gains or loses the focus
// Lines a recording (--record) starts with, at t = 0:
//   "seed": N                 the seed it was recorded with; a run given no --seed takes it
//   "screen": [W, H]          the pixels "at" counts in: a run given no --size lays out for this
//                             screen; one on another screen scales the points
//   "settings": {...}         the player's channel settings it ran with ("channel", "isPingCe",
//                             "exitSupported", "rewardedPlacements", "bannerPlacements"), over the
//                             replaying data folder's settings.json
//   "saved": {KEY: VALUE}     the saved progress it began with: before the trace listens the store
//                             is made to hold exactly these keys (a run given no --store uses a
//                             store in memory, so a replay never touches a player's progress)
// t counts seconds since launch on the unscaled clock, so a paused game still follows its scenario.
// Actions run in order of t (lines of one t in file order), just before the first frame that begins at
// or after t. The t = 0 lines that set up the world (store, remote, clock, ads, a recording's head) run
// before the first scene loads, so start-up already sees them. A line that cannot be read, or an action
// that cannot be carried out, is reported with its line number and the run goes on.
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

enum class ScenarioKind {
  Joystick, Press, Key, Button, Invoke, Store, Ads, Remote, Clock, Autoplay, Quit, Focus, Seed, Screen, Saved,
  Settings, Ui
};

// The settings of a player's data folder that change how the game plays, as a recording carries them;
// each is optional.
struct PlaySettings {
  std::optional<std::string> channel;
  std::optional<bool> isPingCe, exitSupported;
  std::optional<std::vector<std::string>> rewardedPlacements, bannerPlacements;
};
// Sets the given ones over `settings`.
void ApplyPlaySettings(const PlaySettings& play, Settings& settings);

struct ScenarioAction {
  int line = 0;  // 1-based line of the scenario file
  double t = 0;
  ScenarioKind kind = ScenarioKind::Quit;
  Vector2 axes;       // joystick, screen
  bool flag = false;  // press, autoplay, focus
  std::optional<bool> ready, watched;  // ads
  std::string text;   // key, button, clock; the operation a press lands "on"
  std::optional<Vector2> at;  // where a press lands
  uint64_t seed = 0;
  std::optional<bool> cards;  // ads: given, whether full-screen ads show as cards
  std::vector<std::pair<std::string, bool>> placements;  // ads
  PlaySettings settings;
  std::string tag;    // invoke
  std::string op;     // invoke
  OperationArgument argument;              // button: the bound argument (none: any binding)
  std::vector<OperationArgument> arguments;  // invoke
  std::vector<std::pair<std::string, std::optional<int32_t>>> keys;  // store (nullopt deletes), saved
  std::vector<std::pair<std::string, RemoteValue>> remote;
};

struct ScenarioProblem {
  int line = 0;
  std::string message;
};

struct Scenario {
  std::vector<ScenarioAction> actions;    // sorted by t, file order within one t
  std::vector<ScenarioProblem> problems;  // lines that could not be read, in file order

  // What a recording's first lines say about the run that must replay it (the first such line counts).
  std::optional<uint64_t> RecordedSeed() const;
  bool HoldsSavedProgress() const;
  std::optional<PlaySettings> RecordedSettings() const;
  // The screen its points count in, in pixels.
  std::optional<Vector2> RecordedScreen() const;
  // Whether full-screen ads show as cards counting down (windowed play) or answer at once (headless);
  // nullopt when the scenario does not say.
  std::optional<bool> AdCards() const;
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
  // Where a press "on" a button lands: the point given when it is on that button, else the button's
  // centre; nullopt when no such button is shown.
  using AimHook = std::function<std::optional<Vector2>(const std::string& operation, std::optional<Vector2> at)>;
  void SetAimHook(AimHook hook) { aimHook_ = std::move(hook); }
  // Without one, "ui" lines are reported as having no trace to write to.
  void SetUiHook(UiHook hook) { uiHook_ = std::move(hook); }
  // The screen in pixels; "press" lands at its centre.
  void SetScreenSize(Vector2 size) { screenSize_ = size; }

  // Before the trace listens: the saved progress a recording began with (its t = 0 "saved" lines).
  void RunSavedProgress();
  // Before the first scene loads: reports the lines that could not be read, then runs the t = 0 lines
  // that set up the world (store, remote, clock, ads, screen).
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
  bool RunPress(const ScenarioAction& action, std::string& error);

  Engine& engine_;
  Scenario scenario_;
  std::vector<bool> ran_;
  size_t next_ = 0;
  ProblemSink problems_;
  ButtonHook buttonHook_;
  AutoplayHook autoplayHook_;
  AimHook aimHook_;
  UiHook uiHook_;
  Vector2 screenSize_{540, 960};
  std::optional<Vector2> recordedScreen_;  // the screen a recording's points count in
  std::vector<std::string> keysToRelease_;
  bool quit_ = false;
};

}  // namespace shackle
