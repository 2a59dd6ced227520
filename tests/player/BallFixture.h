// A small world for the ball: an engine with an in-memory store, a ground box, a bare level hub
// (tutorial flag set, so it spawns nothing) with haptics on, a prisoner the test moves by hand, and the
// shipped ball and chain templates.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "HapticLog.h"
#include "platform/outside/OutsideService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"
#include "player/Bomb.h"
#include "player/Character.h"
#include "player/Rope.h"

namespace shackle::balltest {

using HapticLog = testing::HapticLog;

class BallScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    engine.Service<PhysicsService>();
    engine.Service<OutsideService>().SetObserver(&haptics);
    Saved(engine).SetInt("Vibrate", 1);
    const std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
    std::string error;
    ASSERT_TRUE(UseAssets(engine, assets, error)) << error;
    engine.Service<AudioService>().SetClipFolder(assets + "/audio");
    engine.Service<AnimationService>().SetFolder(assets + "/animation");
    SceneObject& ground = engine.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().Size = {200, 1, 200};

    SceneObject& hubObject = engine.CreateObject("Hub");
    hubObject.SetActive(false);
    hubObject.SetTag("MainGame");
    hub = &hubObject.AddComponent<MainGame>();
    hub->SceneGuide = true;
    hubObject.SetActive(true);
  }

  // The prisoner: a kinematic figure the test walks, with a shackle piece and the ball's point.
  SceneObject& MakePrisoner(Vector3 at) {
    SceneObject& o = engine.CreateObject("Prisoner");
    o.SetTag("Character");
    o.SetPosition(at);
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.Radius = 0.3f;
    capsule.Height = 1.6f;
    capsule.Center = {0, 0.8f, 0};
    Body& body = o.AddComponent<Body>();
    body.Kinematic = true;
    body.UseGravity = false;
    prisoner = &o.AddComponent<shackle::Character>();
    SceneObject& connect = engine.CreateObject("Connect", &o);
    connect.SetLocalPosition({0, 0.5f, -0.3f});
    engine.CreateObject("PointChildBall", &o);
    hub->Character = o;
    return o;
  }

  // A copy of a shipped template at `at` (the template's own placement when none is given).
  SceneObject& Make(const std::string& name, Vector3 at) {
    std::string error;
    SceneObject* root = engine.FindTemplate(name, error);
    EXPECT_NE(root, nullptr) << error;
    SceneObject& copy = engine.Instantiate(*root);
    copy.SetPosition(at);
    return copy;
  }

  // The shipped ball behind the prisoner and the chain tied to it.
  Bomb& MakeBallOnChain(Vector3 ballAt) {
    SceneObject& ball = Make("level/Ball", ballAt);
    Make("level/ChainRope", {});
    return *ball.GetComponent<Bomb>();
  }

  // A bare ball made from code (no rope), for throwing at things; fields are set before it starts.
  Bomb& MakeLooseBall(Vector3 at) {
    SceneObject& o = engine.CreateObject("Ball");
    o.SetActive(false);
    o.SetTag("Bomb");
    o.SetPosition(at);
    Body& body = o.AddComponent<Body>();
    body.Mass = 2.0f;
    o.AddComponent<SphereCollider>().Radius = 0.5f;
    o.AddComponent<AudioSource>();
    Bomb& bomb = o.AddComponent<Bomb>();
    bomb.Smoke = Template("Smoke");
    bomb.Smoke_Toon = Template("Puff");
    bomb.Slash_Fire = Template("Spark");
    bomb.ClipWalls = LoadClip(engine, "Audio/ClipWalls");
    bomb.ClipCage = LoadClip(engine, "Audio/ClipCage");
    o.SetActive(true);
    return bomb;
  }

  TemplateRef Template(const std::string& name) {
    SceneObject& root = engine.CreatePrototype(name);
    return TemplateRef{ObjectRef(root), name};
  }

  // Frames of game time, walking the prisoner (if any) at `velocity` meanwhile.
  void Run(double seconds, Vector3 velocity = {}) {
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      if (prisoner && velocity != Vector3{}) {
        SceneObject& o = prisoner->Object();
        o.SetPosition(o.Position() + velocity * kFrame);
      }
      engine.Frame(kFrame);
    }
  }

  int CountNamed(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : engine.LiveObjects())
      if (o && o->Name() == name && !o->IsDestroying()) ++n;
    return n;
  }

  Engine engine{11};
  HapticLog haptics;
  MainGame* hub = nullptr;
  shackle::Character* prisoner = nullptr;
};

}  // namespace shackle::balltest
