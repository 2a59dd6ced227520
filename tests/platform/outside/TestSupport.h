// Shared helpers of the outside-service tests: a scratch folder, an observer that records every report
// as one text line, and reading JSON-lines files.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outside/OutsideObserver.h"

namespace shackle::testing_support {

// A fresh empty folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, std::string_view text) const;

 private:
  std::filesystem::path path_;
};

// Each report as one line: "ad Tq OpenAd level_win", "design Levels:Duration:3 42", "url https://...".
class RecordingObserver : public OutsideObserver {
 public:
  void OnAd(std::string_view service, std::string_view op, std::string_view placement) override;
  void OnDesign(std::string_view name, std::optional<double> value) override;
  void OnProgression(std::string_view status, std::string_view name) override;
  void OnStats(std::string_view op, std::string_view level, std::string_view score) override;
  void OnHaptic(std::string_view type) override;
  void OnUrl(std::string_view address) override;

  std::vector<std::string> lines;
};

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);

}  // namespace shackle::testing_support
