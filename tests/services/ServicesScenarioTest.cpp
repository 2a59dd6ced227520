// The services in a real headless run of the game: the start-up scene's run-long glue reached through
// the scenario's "invoke" and the Back key, checked against the trace the run writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

class ServicesScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("shacklerun-services-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    // A player's data folder cannot point the privacy pages elsewhere, nor widen what may be opened.
    std::ofstream(dir_ / "data" / "settings.json")
        << R"({"privacyPolicyUrl": "https://pages.example/privacy", "userAgreementUrl": "https://pages.example/terms",)"
        << R"( "allowedHosts": ["pages.example"]})";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int Run(const std::string& scenario) {
    std::string command = std::string(SHACKLERUN) + " --headless --store :memory: --seconds 20 --data " +
                          (dir_ / "data").string() + " --scenario " + std::string(SHACKLE_TEST_DIR) + "/scenarios/" +
                          scenario + " --trace " + (dir_ / "trace.jsonl").string() + " 2>" +
                          (dir_ / "err.txt").string();
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<nlohmann::json> Trace() const {
    std::ifstream in(dir_ / "trace.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  std::filesystem::path dir_;
};

TEST_F(ServicesScenarioTest, PrivacyPagesBackKeyAndLevelEventInARun) {
  ASSERT_EQ(Run("channel_glue.jsonl"), 0);
  std::vector<std::string> urls;
  int exitAds = 0;
  bool quitPanelAfterBack = false;
  std::vector<std::string> reached;
  for (const auto& line : Trace()) {
    std::string kind = line["kind"];
    EXPECT_NE(kind, "scenario-error") << line.dump();
    double t = line["t"];
    if (kind == "url") urls.push_back(line["address"]);
    if (kind == "ad" && line["op"] == "OpenAd" && line.value("placement", "") == "exit_game") {
      ++exitAds;
      quitPanelAfterBack = t > 3.5 && t < 3.8;
    }
    if (kind == "design" && std::string(line["name"]).rfind("Levels:Reached:", 0) == 0) reached.push_back(line["name"]);
  }
  // The pages that ship with the game open, not those of the data folder.
  EXPECT_EQ(urls,
            (std::vector<std::string>{"https://shacklerun.example/privacy", "https://shacklerun.example/agreement"}));
  std::ifstream errors(dir_ / "err.txt");
  const std::string err{std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()};
  for (const char* key : {"privacyPolicyUrl", "userAgreementUrl", "allowedHosts"})
    EXPECT_NE(err.find(std::string("key \"") + key + "\" is set by the game itself"), std::string::npos) << err;
  // The second Back press finds the quit panel up and does nothing more.
  EXPECT_EQ(exitAds, 1);
  EXPECT_TRUE(quitPanelAfterBack);
  ASSERT_EQ(reached.size(), 1u);
}

}  // namespace
