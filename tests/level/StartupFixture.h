// A small world for the start-up classes: an engine with an in-memory store, the real assets (the
// start-up scene and the services' templates), outside services on a scratch folder with the given
// shipped settings, the trace a headless run writes, and world scenes that load empty, so a test sees the
// start-up up to the world load.
#pragma once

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
#include "platform/core/LocalTime.h"
#include "platform/data/Data.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/UiService.h"

namespace shackle::startuptest {

// Builds and tears down the engine for one test, in a scratch folder of its own. Boot has to come
// first, since the other helpers work on the engine or the trace file it creates; LoadStartup then
// loads the real scene and RunFor steps frames. The scene builder notes each requested name in
// loadedScenes_, builds only Startup and reports success for the rest. TraceOf parses the trace
// file afresh on each call, and DesignNames and AdOps are built on it.
class StartupTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  // The engine goes before the trace attached to it, and the folder last. A second call does no
  // harm, which matters because a test may call this between two boots and the framework calls it
  // again at the end.
  void TearDown() override {
    engine_.reset();
    trace_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  void Boot(const std::string& settingsJson = "{}") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's names keep tests running side by side apart. Booting twice in
    // one test gives the same path, so the folder is emptied first.
    dir_ = std::filesystem::temp_directory_path() /
           ("shacklerun-startup-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The temporary stream closes at the end of this statement, so the settings are fully on disk
    // before Configure is given their path.
    std::ofstream(dir_ / "build.json") << settingsJson;
    std::string error;
    trace_ = Trace::Open((dir_ / "trace.jsonl").string(), error);
    ASSERT_TRUE(trace_) << error;
    engine_ = std::make_unique<Engine>(5);
    engine_->Service<OutsideService>().Configure(
        dir_, false, [](const std::string&) { return true; }, dir_ / "build.json");
    trace_->Attach(*engine_);
    std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
    ASSERT_TRUE(UseAssets(*engine_, assets, error)) << error;
    engine_->Service<AudioService>().SetClipFolder(assets + "/audio");
    engine_->Service<UiService>().SetAssetsFolder(assets);
    // The assets path is captured by value because the builder runs after Boot has returned.
    engine_->SetSceneBuilder([this, assets](Engine& engine, const std::string& name, std::string& err) {
      loadedScenes_.push_back(name);
      if (name == "Startup") return LoadSceneFile(engine, assets + "/scenes/Startup.json", err);
      return true;
    });
  }

  void LoadStartup() { ASSERT_TRUE(engine_->LoadSceneNow("Startup")) << engine_->SceneError(); }

  void SetClock(const std::string& text) { ASSERT_TRUE(engine_->Service<LocalTime>().Override(text)) << text; }

  // Runs whole frames until the time is reached. Unscaled time is counted so that the loop also
  // ends with the time scale at 0, and the 1e-9 keeps a rounding error from adding a frame.
  void RunFor(double seconds) {
    double end = engine_->Time().unscaledTime + seconds;
    while (engine_->Time().unscaledTime + 1e-9 < end) engine_->Frame(kFrame);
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

  std::vector<std::string> DesignNames() const {
    std::vector<std::string> names;
    for (const auto& j : TraceOf("design")) names.push_back(j["name"].get<std::string>());
    return names;
  }

  // One string per ad line, made of service, operation and, where the line has one, placement.
  std::vector<std::string> AdOps() const {
    std::vector<std::string> ops;
    for (const auto& j : TraceOf("ad"))
      ops.push_back(j["service"].get<std::string>() + " " + j["op"].get<std::string>() +
                    (j.contains("placement") ? " " + j["placement"].get<std::string>() : ""));
    return ops;
  }

  OutsideServices& Outside() { return engine_->Service<OutsideService>().Services(); }
  ProgressStore& Store() { return Saved(*engine_); }

  std::filesystem::path dir_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<Engine> engine_;
  std::vector<std::string> loadedScenes_;
};

}  // namespace shackle::startuptest
