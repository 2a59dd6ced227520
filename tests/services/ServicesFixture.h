// A small world for the services: an engine with an in-memory store, the real assets' templates and
// clips, outside services on a scratch folder (shipped settings as the test gives them; web addresses
// recorded instead of opened), the trace a headless run writes, and a scenario runner for "invoke".
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Scenario.h"
#include "app/Trace.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/UiService.h"

namespace shackle::servicestest {

class ServicesTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void TearDown() override {
    runner_.reset();
    engine_.reset();
    trace_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Builds the world; settingsJson becomes the game's shipped settings (as a build configures them).
  void Boot(const std::string& settingsJson = "{}") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("shacklerun-services-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "build.json") << settingsJson;
    opened_.clear();
    loadedScenes_.clear();
    std::string error;
    trace_ = Trace::Open((dir_ / "trace.jsonl").string(), error);
    ASSERT_TRUE(trace_) << error;
    engine_ = std::make_unique<Engine>(3);
    engine_->Service<OutsideService>().Configure(
        dir_, false,
        [this](const std::string& address) {
          opened_.push_back(address);
          return true;
        },
        dir_ / "build.json");
    trace_->Attach(*engine_);
    engine_->Service<OutsideService>().Services().GetAnalytics().Initialize();
    std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
    ASSERT_TRUE(UseAssets(*engine_, assets, error)) << error;
    engine_->Service<AudioService>().SetClipFolder(assets + "/audio");
    engine_->Service<UiService>().SetAssetsFolder(assets);
    // Scenes are empty here: a load only has to take effect and show in the trace.
    engine_->SetSceneBuilder([this](Engine&, const std::string& name, std::string&) {
      loadedScenes_.push_back(name);
      return true;
    });
  }

  // A live copy of a template under assets/templates ("services/TQManager").
  SceneObject& Spawn(const std::string& name) {
    std::string error;
    SceneObject* prototype = engine_->FindTemplate(name, error);
    EXPECT_NE(prototype, nullptr) << error;
    if (!prototype) std::abort();
    return engine_->Instantiate(*prototype);
  }

  template <class T>
  T& SpawnWith(const std::string& name) {
    T* t = Spawn(name).GetComponent<T>();
    EXPECT_NE(t, nullptr);
    if (!t) std::abort();
    return *t;
  }

  // A scenario's lines run before the frames that reach their times.
  void PlayScenario(const std::string& lines) {
    runner_ = std::make_unique<ScenarioRunner>(*engine_, ParseScenario(lines), [this](int line, const std::string& m) {
      trace_->ScenarioError(line, m);
    });
    runner_->SetScreenSize({540, 960});
    runner_->RunStartup();
  }

  // Frames of 1/60 s until `seconds` more of unscaled time have passed.
  void RunFor(double seconds) {
    Input& input = engine_->Service<Input>();
    double end = engine_->Time().unscaledTime + seconds;
    while (engine_->Time().unscaledTime + 1e-9 < end) {
      if (runner_) runner_->RunDue();
      engine_->Frame(kFrame);
      input.EndFrame();
    }
  }

  std::vector<nlohmann::json> TraceOf(const std::string& kind) const {
    std::ifstream in(dir_ / "trace.jsonl");
    std::vector<nlohmann::json> found;
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line);
      if (j["kind"] == kind) found.push_back(j);
    }
    return found;
  }

  // The ad lines as "op placement" texts, in order.
  std::vector<std::string> AdCalls() const {
    std::vector<std::string> calls;
    for (const auto& j : TraceOf("ad"))
      calls.push_back(j["op"].get<std::string>() + (j.contains("placement") ? " " + j["placement"].get<std::string>() : ""));
    return calls;
  }

  std::vector<std::string> DesignNames() const {
    std::vector<std::string> names;
    for (const auto& j : TraceOf("design")) names.push_back(j["name"].get<std::string>());
    return names;
  }

  OutsideServices& Outside() { return engine_->Service<OutsideService>().Services(); }
  ProgressStore& Store() { return Saved(*engine_); }

  std::filesystem::path dir_;
  std::unique_ptr<Trace> trace_;  // outlives the engine, as in the executable
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ScenarioRunner> runner_;
  std::vector<std::string> opened_;
  std::vector<std::string> loadedScenes_;
};

}  // namespace shackle::servicestest
