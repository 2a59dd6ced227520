// The run's trace: one JSON line per observable effect, each stamped with "t", the seconds since
// launch on the unscaled clock (the scenario's time), and written and flushed at once so a killed run
// leaves everything up to that moment. The kinds and their fields:
//   design        name, value (when the event has a number)
//   progression   status ("Start", "Complete", "Fail"), name
//   stats         op ("StartLevel", "FinishLevel", "FailLevel"), level, score
//   ad            service ("Tq", "PelioVorla"), op, placement (when it has one)
//   scene         name (a scene load as it takes effect)
//   store         key, and value or "deleted": true
//   haptic        type;  url: address;  notice: text (the floating notice line)
//   audio         muted (true while the player's sound setting silences every source)
//   scenario-error  line, message (a scenario line that could not be read or carried out)
//   ui            elements: [{"path": "Canvas/HUD/Money", "text": "120"}, ...], every shown interface
//                 element when a scenario's "ui" line asks ("text" only where one is shown)
//   final         store (every key and value), scene: the closing line; nothing is written after it.
//
// Lines read {"t": 1.5, "kind": "store", "key": "Money", "value": 120}: fields in a fixed order, times
// rounded to the millisecond and numbers in their shortest exact form, so the same run gives the same
// bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/ui/Ui.h"

namespace shackle {

class Trace : public OutsideObserver {
 public:
  // Opens (and empties) the file; null with a one-line reason when it cannot be opened.
  static std::unique_ptr<Trace> Open(const std::string& path, std::string& error);
  ~Trace() override;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Stamps lines with this engine's unscaled time and listens to it: its saved-progress store, its
  // scene loads, its outside services and their notice line. The trace must outlive the engine.
  void Attach(Engine& engine);

  // OutsideObserver: the outside services' effects.
  void OnAd(std::string_view service, std::string_view op, std::string_view placement) override;
  void OnDesign(std::string_view name, std::optional<double> value) override;
  void OnProgression(std::string_view status, std::string_view name) override;
  void OnStats(std::string_view op, std::string_view level, std::string_view score) override;
  void OnHaptic(std::string_view type) override;
  void OnUrl(std::string_view address) override;

  void Scene(std::string_view name);
  // A key written (value) or deleted (nullopt).
  void Store(std::string_view key, std::optional<int32_t> value);
  void Notice(std::string_view text);
  // Every source silenced (true) or heard again (false).
  void Audio(bool muted);
  void ScenarioError(int line, std::string_view message);
  // The shown interface: {"elements": [{"path": "Canvas/HUD/Money", "text": "120"}, ...]}, "text" only
  // for an element that shows one.
  void Ui(const std::vector<UiShownElement>& elements);
  // The closing line: every saved key and the active scene of the attached engine. Later calls write
  // nothing, and neither does anything else after it.
  void Final();
  bool IsFinished() const { return finished_; }

 private:
  class Line;
  explicit Trace(std::FILE* file) : file_(file) {}
  Line Begin(std::string_view kind);
  void Write(const std::string& text);

  std::FILE* file_ = nullptr;
  Engine* engine_ = nullptr;
  bool finished_ = false;
};

// The JSON text of a number as the trace writes it: integers without a point, others in the shortest
// form that reads back to the same double; null for NaN and infinities.
std::string TraceNumber(double value);

}  // namespace shackle
