// A small level for the autoplay bot: an engine with the real assets and an in-memory store, a walkable
// ground, the shared patrol points and the real level hub from its template, which spawns the prisoner,
// his ball and chain and shows its interface. A test places officers, prisons and walls, then runs
// frames the way the executable does: the bot decides, the engine steps, the frame's presses end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameAssets.h"
#include "app/Autoplay.h"
#include "enemies/Police.h"
#include "enemies/Prison.h"
#include "level/MainGame.h"
#include "level/TimerAds.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/input/Input.h"
#include "platform/nav/NavService.h"
#include "platform/outside/OutsideService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/UiService.h"
#include "player/Character.h"

namespace shackle::bottest {

class BotScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override { Build(5); }

  // A fresh engine with this seed; `guide` makes the hub run the tutorial level.
  void Build(uint64_t seed, bool guide = false) {
    bot.reset();
    engine = std::make_unique<Engine>(seed);
    Engine& e = *engine;
    ASSERT_TRUE(testing::UseGameAssets(e));
    e.Service<UiService>().SetAssetsFolder(testing::AssetsFolder());
    e.Service<OutsideService>().Services().Readiness().SetAllReady(true);
    // A player past the tutorial in world 1, so no first-run screens open over the level.
    for (const char* key : {"FirstLoading", "World", "ProgressLevel"}) Saved(e).SetInt(key, 1);

    // The run-long services the start-up scene makes: the channel glue that plays the revive videos,
    // the ad pacing that hands the reward over, and analytics.
    Make("services/TQManager", {});
    Make("services/TQChannel", {});
    Make("services/GAEvent", {});
    SceneObject& timerAds = e.CreateObject("TimerAds");
    timerAds.SetTag("TimerAds");
    timerAds.AddComponent<TimerAds>();

    testing::MakeWalkableGround(e, 60);
    SceneObject& points = e.CreateObject("All Point Patrol");
    for (Vector3 p : {Vector3{-8, 0, 0}, Vector3{8, 0, 0}, Vector3{-8, 0, 12}, Vector3{8, 0, 12}})
      e.CreateObject("Point", &points).SetPosition(p);
    guide_ = guide;
  }

  // The hub from its template, made after the level's content as a scene would list it; the bot with it.
  void StartLevel(AutoplayTuning tuning = {}) {
    std::string error;
    SceneObject* tpl = engine->FindTemplate("level/MainGame", error);
    ASSERT_NE(tpl, nullptr) << error;
    SceneObject& copy = engine->CopyAsPrototype(*tpl);
    copy.GetComponent<MainGame>()->SceneGuide = guide_;
    engine->Instantiate(copy);
    hub = MainGame::Find(*engine);
    ASSERT_NE(hub, nullptr);
    bot = std::make_unique<Autoplay>(engine->Service<Input>(), SceneView(*engine), 3, tuning);
    bot->SetEnabled(true);
  }

  SceneObject& Make(const std::string& name, Vector3 at, float yaw = 0.0f) {
    std::string error;
    SceneObject* tpl = engine->FindTemplate(name, error);
    EXPECT_NE(tpl, nullptr) << name << ": " << error;
    return engine->Instantiate(*tpl, at, Quaternion::Euler({0, yaw, 0}));
  }

  // One frame as the executable runs it.
  void Frame() {
    if (bot) bot->BeforeFrame();
    engine->Frame(kFrame);
    engine->Service<Input>().EndFrame();
  }

  // Frames until `done` holds or `seconds` of game time pass; true when it held.
  template <class F>
  bool RunUntil(double seconds, F done) {
    int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      Frame();
      if (done()) return true;
    }
    return false;
  }

  SceneObject* Prisoner() const { return engine->FindWithTag("Character"); }
  double Now() const { return engine->Time().time; }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<Autoplay> bot;
  MainGame* hub = nullptr;
  bool guide_ = false;
};

}  // namespace shackle::bottest
