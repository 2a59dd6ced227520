// A running game for the level hub: an engine with an in-memory store, the real assets (start-up
// scene, world scenes and templates), outside services on a scratch folder, and the trace a headless
// run writes. Boot writes the given keys, runs the start-up and stops once the world's hub exists, so
// a test drives the level by calling the hub and reading its panels, the store and the trace.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Trace.h"
#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/UiService.h"

namespace shackle::hubtest {

using Keys = std::map<std::string, int>;

class HubTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void TearDown() override {
    engine_.reset();
    trace_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // A later launch (tutorial won) into the saved world unless the keys say otherwise. `ready` is
  // whether every ad placement has an ad; `remote` sets remote configuration values.
  void Boot(const Keys& keys, bool ready = true, const std::map<std::string, RemoteValue>& remote = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("shacklerun-hub-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "build.json") << settingsJson_;
    std::string error;
    trace_ = Trace::Open((dir_ / "trace.jsonl").string(), error);
    ASSERT_TRUE(trace_) << error;
    engine_ = std::make_unique<Engine>(7);
    if (!startClock_.empty()) {
      ASSERT_TRUE(engine_->Service<LocalTime>().Override(startClock_)) << startClock_;
    }
    engine_->Service<OutsideService>().Configure(
        dir_, false, [](const std::string&) { return true; }, dir_ / "build.json");
    trace_->Attach(*engine_);
    Outside().Readiness().SetAllReady(ready);
    for (const auto& [key, value] : remote) Outside().Mediation().SetRemoteValue(key, value);
    // A player past the tutorial in world 1, who answered the consent dialog of the first launch,
    // unless the keys say otherwise.
    for (const char* key : {"FirstLoading", "World", "ProgressLevel", "vozoridozi.gdpr.above_required_age",
                            "vozoridozi.gdpr.terms_and_conditions", "vozoridozi.gdpr.analytics_tracking",
                            "vozoridozi.gdpr.tailored_ads"})
      Store().SetInt(key, 1);
    for (const auto& [key, value] : keys) Store().SetInt(key, value);
    std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
    ASSERT_TRUE(UseAssets(*engine_, assets, error)) << error;
    engine_->Service<AudioService>().SetClipFolder(assets + "/audio");
    engine_->Service<UiService>().SetAssetsFolder(assets);
    engine_->Service<AnimationService>().SetFolder(assets + "/animation");
    ASSERT_TRUE(engine_->LoadSceneNow("Startup")) << engine_->SceneError();
    for (int i = 0; i < 600 && !MainGame::Find(*engine_); ++i) Frame();
    ASSERT_NE(Hub(), nullptr) << "no level hub after the start-up; scene error: " << engine_->SceneError();
    RunFor(0.1);
  }

  MainGame* Hub() const { return MainGame::Find(*engine_); }

  void RunFor(double seconds) {
    double end = engine_->Time().unscaledTime + seconds;
    while (engine_->Time().unscaledTime + 1e-9 < end) Frame();
  }

  // One frame as the executable runs it: this frame's presses end with it.
  void Frame() {
    engine_->Frame(kFrame);
    engine_->Service<Input>().EndFrame();
  }

  static bool Shown(const ObjectRef& object) { return object && object->ActiveInHierarchy(); }

  // Trace lines of one kind written since the last Mark().
  std::vector<nlohmann::json> TraceOf(const std::string& kind) const {
    std::ifstream in(dir_ / "trace.jsonl");
    std::vector<nlohmann::json> found;
    size_t index = 0;
    for (std::string line; std::getline(in, line); ++index) {
      if (index < mark_) continue;
      nlohmann::json j = nlohmann::json::parse(line);
      if (j["kind"] == kind) found.push_back(j);
    }
    return found;
  }
  void Mark() {
    std::ifstream in(dir_ / "trace.jsonl");
    mark_ = 0;
    for (std::string line; std::getline(in, line);) ++mark_;
  }

  std::vector<std::string> DesignNames() const {
    std::vector<std::string> names;
    for (const auto& j : TraceOf("design")) names.push_back(j["name"].get<std::string>());
    return names;
  }
  std::vector<std::string> Stats() const {
    std::vector<std::string> ops;
    for (const auto& j : TraceOf("stats")) ops.push_back(j["op"].get<std::string>() + " " + j["level"].get<std::string>());
    return ops;
  }
  std::vector<std::string> Progressions() const {
    std::vector<std::string> list;
    for (const auto& j : TraceOf("progression"))
      list.push_back(j["status"].get<std::string>() + " " + j["name"].get<std::string>());
    return list;
  }
  std::vector<std::string> Scenes() const {
    std::vector<std::string> list;
    for (const auto& j : TraceOf("scene")) list.push_back(j["name"].get<std::string>());
    return list;
  }
  std::vector<std::string> Haptics() const {
    std::vector<std::string> list;
    for (const auto& j : TraceOf("haptic")) list.push_back(j["type"].get<std::string>());
    return list;
  }

  OutsideServices& Outside() { return engine_->Service<OutsideService>().Services(); }
  ProgressStore& Store() { return Saved(*engine_); }

  std::filesystem::path dir_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<Engine> engine_;
  size_t mark_ = 0;
  std::string settingsJson_ = "{}";  // the game's shipped settings, as a build configures them
  std::string startClock_;  // the device's local time at launch ("YYYY-MM-DDTHH:MM:SS"); the real clock when empty
};

}  // namespace shackle::hubtest
