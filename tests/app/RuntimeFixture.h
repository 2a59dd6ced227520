// A small world for the scenario runner and the trace: an engine with an in-memory store, outside
// services on a scratch folder (web addresses recorded instead of opened), two scenes holding a probe
// object tagged "Probe" whose operations cause one observable effect each, and a trace file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Scenario.h"
#include "app/Trace.h"
#include "platform/core/Core.h"
#include "platform/core/LocalTime.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"

namespace shackle::testing {

// One effect per operation, so a scenario line maps to the trace line it should cause.
class Probe : public Component {
 public:
  int MoneySeenAtCreate = -1;  // "Money" as start-up saw it
  std::vector<double> CountTimes;  // unscaled time of each Count
  std::vector<double> CountGameTimes;  // scaled time of each Count
  bool Rewarded = false;

  void OnCreate() override { MoneySeenAtCreate = Saved(GetEngine()).GetInt("Money", -1); }

  OutsideServices& Outside() { return GetEngine().Service<OutsideService>().Services(); }
  void Design() {
    Outside().GetAnalytics().Initialize();
    Outside().GetAnalytics().DesignEvent("Levels:Start:3", 2.5);
  }
  void DesignPlain() {
    Outside().GetAnalytics().Initialize();
    Outside().GetAnalytics().DesignEvent("Button:Store");
  }
  void Progress() {
    Outside().GetAnalytics().Initialize();
    Outside().GetAnalytics().ProgressionEvent(ProgressionStatus::Fail, "Level3");
  }
  void Stats() { Outside().TqStats().FinishLevel("L_3", "120"); }
  void Reward() {
    Outside().TqAds().OpenAd("extra_kwpd", [this](bool ok) { Rewarded = ok; });
  }
  void Interstitial() { Outside().Mediation().ShowInsterstitial(); }
  void Haptic() { Outside().GetHaptics().Heavy(); }
  void Url() { Outside().TqCore().OpenPrivacyPolicy(); }
  void Notice() { GetEngine().Service<OutsideService>().Notice("绿票不足!"); }
  void Save() { Saved(GetEngine()).SetInt("Money", 120); }
  void Forget() { Saved(GetEngine()).DeleteKey("Money"); }
  void NextScene() { GetEngine().LoadScene("Second"); }
  void Count() {
    CountTimes.push_back(Time().unscaledTime);
    CountGameTimes.push_back(Time().time);
  }
  std::vector<std::string> Taken;  // what Take, Label and Scale were given, as "Take(3)"
  void Take(int amount) { Taken.push_back("Take(" + std::to_string(amount) + ")"); }
  void Label(const std::string& text) { Taken.push_back("Label(" + text + ")"); }
  void Scale(float factor) { Taken.push_back("Scale(" + std::to_string(factor) + ")"); }

  static void Describe(ClassBuilder<Probe>& c) {
    SHACKLE_OPERATION(c, Design);
    SHACKLE_OPERATION(c, DesignPlain);
    SHACKLE_OPERATION(c, Progress);
    SHACKLE_OPERATION(c, Stats);
    SHACKLE_OPERATION(c, Reward);
    SHACKLE_OPERATION(c, Interstitial);
    SHACKLE_OPERATION(c, Haptic);
    SHACKLE_OPERATION(c, Url);
    SHACKLE_OPERATION(c, Notice);
    SHACKLE_OPERATION(c, Save);
    SHACKLE_OPERATION(c, Forget);
    SHACKLE_OPERATION(c, NextScene);
    SHACKLE_OPERATION(c, Count);
    SHACKLE_OPERATION(c, Take);
    SHACKLE_OPERATION(c, Label);
    SHACKLE_OPERATION(c, Scale);
  }
};

// A component without operations, placed before the probe so invoke has to look past it.
class Bystander : public Component {};

class RuntimeTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("shacklerun-runtime-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::string error;
    trace_ = Trace::Open((dir_ / "trace.jsonl").string(), error);
    ASSERT_TRUE(trace_) << error;
    engine_ = std::make_unique<Engine>(7);
    engine_->Service<OutsideService>().Configure(dir_, false, [this](const std::string& address) {
      opened_.push_back(address);
      return true;
    });
    trace_->Attach(*engine_);
    engine_->SetSceneList({"First", "Second"});
    engine_->SetSceneBuilder([](Engine& engine, const std::string& name, std::string&) {
      SceneObject& probe = engine.CreateObject("Probe " + name);
      probe.SetTag("Probe");
      probe.AddComponent<Bystander>();
      probe.AddComponent<Probe>();
      return true;
    });
  }

  void TearDown() override {
    runner_.reset();
    engine_.reset();
    trace_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Start-up as the executable does it: the scenario's set-up lines, then the first scene.
  void Start(const std::string& scenario) {
    runner_ = std::make_unique<ScenarioRunner>(*engine_, ParseScenario(scenario), [this](int line, const std::string& m) {
      trace_->ScenarioError(line, m);
    });
    runner_->SetScreenSize({540, 960});
    runner_->RunStartup();
    ASSERT_TRUE(engine_->LoadSceneNow("First"));
  }

  // Frames of 1/60 s, the scenario stepped before each, until `seconds` of unscaled time or a quit.
  void RunFor(double seconds) {
    Input& input = engine_->Service<Input>();
    while (engine_->Time().unscaledTime + 1e-9 < seconds) {
      runner_->RunDue();
      if (runner_->QuitRequested()) return;
      engine_->Frame(kFrame);
      input.EndFrame();
    }
  }

  Probe* FindProbe() {
    SceneObject* o = engine_->FindWithTag("Probe");
    return o ? o->GetComponent<Probe>() : nullptr;
  }

  std::vector<std::string> TraceLines() const {
    std::ifstream in(dir_ / "trace.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The trace lines of one kind, parsed.
  std::vector<nlohmann::json> TraceOf(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    for (const std::string& line : TraceLines()) {
      nlohmann::json j = nlohmann::json::parse(line);
      if (j["kind"] == kind) found.push_back(j);
    }
    return found;
  }

  std::filesystem::path dir_;
  std::unique_ptr<Trace> trace_;  // outlives the engine, as in the executable
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ScenarioRunner> runner_;
  std::vector<std::string> opened_;
};

}  // namespace shackle::testing
