// Warning lines and the JSON-lines logs shared by the outside services.
#include "platform/outside/Diagnostics.h"

#include <ctime>

#include "platform/core/Log.h"
#include "platform/outside/JsonText.h"
#include "platform/outside/OutsideObserver.h"

namespace shackle {

// Shared groundwork for the outside services: warnings, value-file reading, JSON text and
// append-only logs. JsonLinesLog opens its file at the first Append rather than on construction,
// and remembers a failed open. The observer below is a single shared object that lets holders such
// as Analytics call through their pointer without a null test.
OutsideObserver& NullOutsideObserver() {
  static OutsideObserver nothing;
  return nothing;
}

}  // namespace shackle

namespace shackle::outside_detail {

bool ReadValueFile(std::string_view text, const std::string& file, DataNode& root, std::vector<DataFault>& overflows,
                   std::string_view otherwise) {
  DataFault fault;
  if (!ParseDataTextKeepingOverflows(text, root, fault, overflows)) {
    Warn(DataError(file, fault.line, fault.message) + "; " + std::string(otherwise));
    return false;
  }
  // An array or a bare number parses well but is refused here; root has been handed to the parser
  // by then, so false does not mean it is unchanged.
  if (!root.IsObject()) {
    Warn(DataError(file, root.line, "not a JSON object; " + std::string(otherwise)));
    return false;
  }
  return true;
}

void Warn(std::string_view text) {
  // The text may quote outside data (an address, a file's key): no control characters reach the terminal.
  std::string line(text);
  // The unsigned cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as
  // negative and turn into '?'.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  Log(LogLevel::kWarning, "shacklerun: warning: " + line);
}

std::string DumpJson(const nlohmann::json& value) {
  // The indent of -1 keeps the object on one line, and invalid UTF-8 is replaced instead of
  // throwing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

JsonLinesLog::JsonLinesLog(std::filesystem::path path) : path_(std::move(path)) {}

JsonLinesLog::~JsonLinesLog() {
  if (file_) std::fclose(file_);
}

bool JsonLinesLog::Open() {
  if (file_) return true;
  if (failed_) return false;
  std::error_code error;
  // The error is not checked, since a missing folder makes the fopen below fail, and that is
  // reported.
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), error);
  file_ = std::fopen(path_.c_str(), "a");
  if (!file_) {
    failed_ = true;
    Warn("cannot open the log " + path_.string() + " for appending; its events are not written");
    return false;
  }
  return true;
}

void JsonLinesLog::Append(std::string_view jsonText) {
  if (!Open()) return;
  std::fwrite(jsonText.data(), 1, jsonText.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

std::string UtcTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace shackle::outside_detail
