// The settings panel and the consent dialog as a player uses them, in headless runs of the executable
// read back from their traces: switching sound and vibration off, then playing on; and the consent
// answer given at a first launch found again by the next launch on the same store file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace shackle::testing {
namespace {

using nlohmann::json;

class SettingScenario : public RunFolderTest {
 protected:
  // Plays `scenario` for `seconds` with the extra flags and returns its trace, line by line.
  std::vector<json> Play(const std::filesystem::path& scenario, double seconds, const std::string& store,
                         const std::string& traceName = "trace.jsonl") {
    std::filesystem::path trace = dir_ / traceName;
    Result r = RunGame("--headless --seed 3 --store '" + store + "' --data '" + dir_.string() + "' --seconds " +
                       std::to_string(seconds) + " --scenario '" + scenario.string() + "' --trace '" + trace.string() +
                       "'");
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<json> lines;
    for (const std::string& line : SplitLines(ReadFile(trace))) lines.push_back(json::parse(line));
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) EXPECT_EQ(lines.back()["kind"], "final");
    return lines;
  }
  static std::filesystem::path Scenario(const std::string& name) {
    return std::filesystem::path(SHACKLE_TEST_DIR) / "scenarios" / name;
  }
  static std::vector<json> OfKind(const std::vector<json>& lines, const std::string& kind) {
    std::vector<json> found;
    for (const json& j : lines)
      if (j["kind"] == kind) found.push_back(j);
    return found;
  }
  // The "ui" line at time t as path -> text ("" for an element without one).
  static std::map<std::string, std::string> UiAt(const std::vector<json>& lines, double t) {
    std::map<std::string, std::string> shown;
    for (const json& j : OfKind(lines, "ui")) {
      if (std::abs(j["t"].get<double>() - t) > 1e-6) continue;
      for (const json& e : j["elements"]) shown[e["path"].get<std::string>()] = e.value("text", "");
      return shown;
    }
    ADD_FAILURE() << "no ui line at t = " << t;
    return shown;
  }
  // The time of the first store line writing `value` to `key`; -1 when none.
  static double Written(const std::vector<json>& lines, const std::string& key, int value) {
    for (const json& j : OfKind(lines, "store"))
      if (j["key"] == key && j.value("value", -1) == value) return j["t"].get<double>();
    return -1;
  }
};

TEST_F(SettingScenario, AfterVibrationIsSwitchedOffPlayFeelsNothingAndSoundStaysMuted) {
  const double seconds = 25;
  std::vector<json> run = Play(Scenario("settings_switches.jsonl"), seconds, ":memory:");
  for (const json& j : OfKind(run, "scenario-error")) ADD_FAILURE() << j.dump();

  const std::string row = "Canvas/PanelSetting/Box/";
  auto opened = UiAt(run, 1.6);
  EXPECT_EQ(opened[row + "SoundRow/State"], "开");
  EXPECT_EQ(opened[row + "VibrateRow/State"], "开");
  EXPECT_EQ(opened[row + "Title"], "设置");
  EXPECT_FALSE(opened.count(row + "TestAccount") || opened.count(row + "Debug")) << "a player's build";
  auto switched = UiAt(run, 2.4);
  EXPECT_EQ(switched[row + "SoundRow/State"], "关");
  EXPECT_EQ(switched[row + "VibrateRow/State"], "关");

  double soundOff = Written(run, "Sound", 0), vibrateOff = Written(run, "Vibrate", 0);
  EXPECT_NEAR(soundOff, 2.0, 0.05);
  EXPECT_NEAR(vibrateOff, 2.2, 0.05);
  std::vector<json> audio = OfKind(run, "audio");
  ASSERT_EQ(audio.size(), 1u) << "muted once, and never heard again in this run";
  EXPECT_EQ(audio[0]["muted"], true);
  EXPECT_NEAR(audio[0]["t"].get<double>(), soundOff, 1e-6) << "muted in the frame the switch went off";

  std::vector<json> haptics = OfKind(run, "haptic");
  ASSERT_EQ(haptics.size(), 1u) << "only the pulse before the switch; switching off is silent";
  EXPECT_EQ(haptics[0]["type"], "Light");
  EXPECT_LT(haptics[0]["t"].get<double>(), vibrateOff);
  // The panel let the game go on: the bot started the level after Exit.
  bool started = false;
  for (const json& j : OfKind(run, "stats")) started |= j["op"] == "StartLevel" && j["t"].get<double>() > 2.6;
  EXPECT_TRUE(started);
  const json& saved = run.back()["store"];
  EXPECT_EQ(saved.value("Sound", -1), 0);
  EXPECT_EQ(saved.value("Vibrate", -1), 0);

  // The same run with vibration left on: the bot's play is felt, so the silence above is the switch's.
  std::filesystem::path control = dir_ / "vibration_left_on.jsonl";
  {
    std::ofstream out(control);
    for (const std::string& line : SplitLines(ReadFile(Scenario("settings_switches.jsonl"))))
      if (line.find("\"button\": \"Vibrate\"") == std::string::npos) out << line << "\n";
  }
  std::vector<json> felt = Play(control, seconds, ":memory:", "control.jsonl");
  int later = 0;
  for (const json& j : OfKind(felt, "haptic")) later += j["t"].get<double>() > vibrateOff;
  EXPECT_GE(later, 5) << "the bot's play and the Heavy pulse at 3.5 s are felt with vibration on";
}

TEST_F(SettingScenario, TheConsentAnswerOfTheFirstLaunchIsKeptForTheNext) {
  const std::string store = (dir_ / "progress.db").string();
  const std::string welcome = "Consent Dialog/WelcomePage/Box/", settings = "Consent Dialog/SettingsPage/Box/";
  auto checked = [](const std::map<std::string, std::string>& ui, const std::string& toggle) {
    return ui.count(toggle + "/Box/Check") > 0;
  };

  // A fresh install: the welcome page over the game, accept-and-play shut until all three are on.
  std::vector<json> first = Play(Scenario("consent_first_launch.jsonl"), 10, store, "first.jsonl");
  auto asked = UiAt(first, 1);
  EXPECT_EQ(asked[welcome + "Title"], "用户协议与隐私政策");
  EXPECT_EQ(asked[welcome + "AcceptAndPlay/Label"], "同意并开始游戏");
  EXPECT_FALSE(asked.count(settings + "Title"));
  for (const char* toggle : {"AgeAndTerms", "Analytics", "TailoredAds"}) EXPECT_FALSE(checked(asked, welcome + toggle));
  std::vector<int> refused;
  for (const json& j : OfKind(first, "scenario-error")) refused.push_back(j["line"]);
  EXPECT_EQ(refused, (std::vector<int>{2, 7})) << "accept-and-play refused with none, then two of three on";
  auto ready = UiAt(first, 2.2);
  for (const char* toggle : {"AgeAndTerms", "Analytics", "TailoredAds"}) EXPECT_TRUE(checked(ready, welcome + toggle));
  for (const char* key : {"vozoridozi.gdpr.above_required_age", "vozoridozi.gdpr.terms_and_conditions",
                          "vozoridozi.gdpr.analytics_tracking", "vozoridozi.gdpr.tailored_ads"})
    EXPECT_NEAR(Written(first, key, 1), 2.4, 0.05) << key;
  auto answered = UiAt(first, 2.6);
  for (const auto& [path, text] : answered) EXPECT_NE(path.rfind("Consent Dialog", 0), 0u) << path;
  EXPECT_TRUE(answered.count("Canvas/PanelMainMenu")) << "the game's menu is what is left";

  // The next launch on the same store asks nothing; the settings panel's consent button opens the
  // settings page with the stored choices, and a change there is stored again.
  std::vector<json> next = Play(Scenario("consent_next_launch.jsonl"), 10, store, "next.jsonl");
  for (const json& j : OfKind(next, "scenario-error")) ADD_FAILURE() << j.dump();
  for (const auto& [path, text] : UiAt(next, 1)) EXPECT_NE(path.rfind("Consent Dialog", 0), 0u) << path;
  auto reopened = UiAt(next, 2);
  EXPECT_EQ(reopened[settings + "Title"], "隐私设置");
  EXPECT_FALSE(reopened.count(welcome + "Title"));
  EXPECT_TRUE(checked(reopened, settings + "Analytics"));
  EXPECT_TRUE(checked(reopened, settings + "TailoredAds"));
  EXPECT_NEAR(Written(next, "vozoridozi.gdpr.analytics_tracking", 0), 2.4, 0.05);
  for (const auto& [path, text] : UiAt(next, 2.6)) EXPECT_NE(path.rfind("Consent Dialog", 0), 0u) << path;
  const json& saved = next.back()["store"];
  EXPECT_EQ(saved.value("vozoridozi.gdpr.terms_and_conditions", -1), 1) << "terms stay accepted";
  EXPECT_EQ(saved.value("vozoridozi.gdpr.analytics_tracking", -1), 0);
  EXPECT_EQ(saved.value("vozoridozi.gdpr.tailored_ads", -1), 1);
}

}  // namespace
}  // namespace shackle::testing
