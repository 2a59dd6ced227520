// Analytics events as JSON lines.
#include "platform/outside/Analytics.h"

#include <cmath>
#include <string>

#include "platform/outside/Diagnostics.h"
#include "platform/outside/JsonText.h"

namespace shackle {

// Turns game events into JSON lines appended to one log and repeats them to the observer.
// Initialize has to come first: until then Accept refuses design and progression events with a
// warning, and neither the log nor the observer sees them. Both DesignEvent overloads meet in
// Design, where an empty optional marks an event without a number.
std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "Start";
}

Analytics::Analytics(std::filesystem::path logFile)
    : log_(std::make_unique<outside_detail::JsonLinesLog>(std::move(logFile))) {}

// Defined here because the header only forward-declares JsonLinesLog, and unique_ptr needs the
// complete type to delete it.
Analytics::~Analytics() = default;

void Analytics::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  log_->Append(outside_detail::DumpJson({{"time", outside_detail::UtcTimestamp()}, {"event", "initialize"}}));
}

bool Analytics::Accept(std::string_view what, std::string_view name) {
  if (!initialized_) {
    outside_detail::Warn(std::string(what) + " \"" + std::string(name) +
                         "\" sent before analytics was initialised; dropped");
    return false;
  }
  if (name.empty()) {
    outside_detail::Warn(std::string(what) + " without a name dropped");
    return false;
  }
  return true;
}

void Analytics::DesignEvent(std::string_view name) {
  Design(name, std::nullopt);
}

void Analytics::DesignEvent(std::string_view name, double value) {
  Design(name, value);
}

void Analytics::Design(std::string_view name, std::optional<double> value) {
  if (!Accept("design event", name)) return;
  nlohmann::json line = {{"time", outside_detail::UtcTimestamp()}, {"event", "design"}, {"name", name}};
  // An event without a number gets no "value" key at all, which keeps it apart from a non-finite
  // number, logged as null.
  if (value) {
    // Counts and seconds are whole numbers almost always; keep them integers in the log.
    if (std::isfinite(*value) && std::floor(*value) == *value && std::fabs(*value) < 9.0e15) {
      // The 9.0e15 bound stays below 2^53, so the cast is exact: 12.0 is logged as 12, while 2.5
      // takes the next branch.
      line["value"] = static_cast<int64_t>(*value);
    } else if (std::isfinite(*value)) {
      line["value"] = *value;
    } else {
      line["value"] = nullptr;  // JSON has no infinity; the name still records that it happened
    }
  }
  log_->Append(outside_detail::DumpJson(line));
  // The observer gets the number as it was passed in, so an infinity logged as null still arrives
  // here as infinity.
  observer_->OnDesign(name, value);
}

void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
  if (!Accept("progression event", name)) return;
  std::string_view statusName = ProgressionStatusName(status);
  log_->Append(outside_detail::DumpJson(
      {{"time", outside_detail::UtcTimestamp()}, {"event", "progression"}, {"status", statusName}, {"name", name}}));
  observer_->OnProgression(statusName, name);
}

}  // namespace shackle
