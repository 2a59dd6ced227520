// The analytics service, local: design and progression events appended as JSON lines to
// analytics.jsonl in the data folder and reported to the observer.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/outside/OutsideObserver.h"

namespace shackle::outside_detail {
class JsonLinesLog;
}

namespace shackle {

enum class ProgressionStatus { Start, Complete, Fail };

// "Start", "Complete" or "Fail".
std::string_view ProgressionStatusName(ProgressionStatus status);

class Analytics {
 public:
  // Events go to logFile (usually <data>/analytics.jsonl).
  explicit Analytics(std::filesystem::path logFile);
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  void SetObserver(OutsideObserver* observer) { observer_ = observer ? observer : &NullOutsideObserver(); }

  // Starts the session; events sent before it are dropped with a warning, as the service would.
  // A second call does nothing.
  void Initialize();
  bool IsInitialized() const { return initialized_; }

  // A design event: colon-separated name ("Levels:Duration:3"), with or without a number.
  void DesignEvent(std::string_view name);
  void DesignEvent(std::string_view name, double value);
  // A progression event: "Level3", "Tutorial Level"...
  void ProgressionEvent(ProgressionStatus status, std::string_view name);

 private:
  bool Accept(std::string_view what, std::string_view name);
  void Design(std::string_view name, std::optional<double> value);

  std::unique_ptr<outside_detail::JsonLinesLog> log_;
  OutsideObserver* observer_ = &NullOutsideObserver();
  bool initialized_ = false;
};

}  // namespace shackle
