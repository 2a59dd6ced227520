// The run's trace: one JSON line per observable effect (outside-service calls, saved keys written and
// deleted, scene loads, floating notices, scenario lines that could not be carried out), each stamped
// with "t", the seconds since launch on the unscaled clock (the scenario's time), and written and
// flushed at once so a killed run leaves everything up to that moment. The closing "final" line holds
// the whole store and the active scene; nothing is written after it.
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

#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"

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
  void ScenarioError(int line, std::string_view message);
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
