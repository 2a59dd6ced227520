// Shared helpers of the outside-service tests.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace shackle::testing_support {

// Gives tests real files in a temporary folder of their own and turns observer calls into text
// lines that can be compared as one vector. Tests match those lines exactly, so changing a space
// or quote in any format here breaks their expectations. The two readers load back what the code
// under test wrote.
ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "shackle-outside-XXXXXX").string();
  // mkdtemp replaces the six X's inside the buffer itself, so afterwards pattern holds the real
  // folder name.
  char* made = mkdtemp(pattern.data());
  if (!made) ADD_FAILURE() << "cannot create a scratch folder";
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error_code overload does not throw, which matters because an exception leaving a
  // destructor would end the test program.
  std::filesystem::remove_all(path_, error);
}

void ScratchFolder::Write(const std::string& name, std::string_view text) const {
  std::ofstream file(path_ / name, std::ios::binary);
  file << text;
}

void RecordingObserver::OnAd(std::string_view service, std::string_view op, std::string_view placement) {
  std::string line = "ad " + std::string(service) + " " + std::string(op);
  if (!placement.empty()) line += " " + std::string(placement);
  lines.push_back(line);
}

void RecordingObserver::OnDesign(std::string_view name, std::optional<double> value) {
  std::ostringstream line;
  line << "design " << name;
  // Default stream formatting prints 42.0 as "42".
  if (value) line << " " << *value;
  lines.push_back(line.str());
}

void RecordingObserver::OnProgression(std::string_view status, std::string_view name) {
  lines.push_back("progression " + std::string(status) + " " + std::string(name));
}

void RecordingObserver::OnStats(std::string_view op, std::string_view level, std::string_view score) {
  // The quotes keep an empty score visible, as ''.
  lines.push_back("stats " + std::string(op) + " " + std::string(level) + " '" + std::string(score) + "'");
}

void RecordingObserver::OnHaptic(std::string_view type) {
  lines.push_back("haptic " + std::string(type));
}

void RecordingObserver::OnUrl(std::string_view address) {
  lines.push_back("url " + std::string(address));
}

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded()) ADD_FAILURE() << path << ": not JSON: " << line;
    // A line that fails to parse is still added, so indexes keep matching line numbers.
    lines.push_back(parsed);
  }
  return lines;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace shackle::testing_support
