// Internal: the warning line every outside service writes for bad data or a refused request, the
// reading of value files, and the JSON-lines logs kept in the data folder (analytics, channel statistics).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DataNode.h"

namespace shackle::outside_detail {

// One line on standard error, prefixed so a player's bug report shows which part complained.
void Warn(std::string_view text);

// Reads a file of values that each stand alone (settings, remote configuration): a number past a
// double reads as null and is listed in `overflows`. False, with a warning ending in `otherwise`,
// when the text is no readable JSON object.
bool ReadValueFile(std::string_view text, const std::string& file, DataNode& root, std::vector<DataFault>& overflows,
                   std::string_view otherwise);

// Append-only log of one JSON object per line. Each line is flushed as it is written, so a crash loses
// nothing already logged. A log that cannot be opened warns once and drops its lines.
class JsonLinesLog {
 public:
  explicit JsonLinesLog(std::filesystem::path path);
  ~JsonLinesLog();
  JsonLinesLog(const JsonLinesLog&) = delete;
  JsonLinesLog& operator=(const JsonLinesLog&) = delete;

  // One line of JSON text (JsonText.h's DumpJson makes it), without its line break.
  void Append(std::string_view jsonText);
  const std::filesystem::path& Path() const { return path_; }

 private:
  bool Open();

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Wall-clock time as "YYYY-MM-DDTHH:MM:SSZ", stamped on log lines for whoever reads the logs later.
std::string UtcTimestamp();

}  // namespace shackle::outside_detail
