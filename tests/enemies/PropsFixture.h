// A small world for the props, prisons and markers: an engine with an in-memory store, a ground box,
// a bare level hub (tutorial flag set, so it spawns nothing) with haptics switched on, and a log of
// every haptic pulse the outside services report.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "enemies/Bricks.h"
#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "HapticLog.h"
#include "platform/outside/OutsideService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"

namespace shackle::propstest {

using HapticLog = testing::HapticLog;

class PropsScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    engine.Service<PhysicsService>();
    engine.Service<OutsideService>().SetObserver(&haptics);
    Saved(engine).SetInt("Vibrate", 1);
    engine.Service<AnimationService>().SetFolder(std::string(SHACKLE_SOURCE_DIR) + "/assets/animation");
    SceneObject& ground = engine.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().Size = {100, 1, 100};
  }

  // The templates, layouts and clips as shipped in assets/. False (with a test failure) when they do
  // not load.
  bool UseShippedAssets() {
    std::string error;
    const std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
    EXPECT_TRUE(UseAssets(engine, assets, error)) << error;
    engine.Service<AudioService>().SetClipFolder(assets + "/audio");
    return error.empty();
  }

  // The hub, made with its fields set before it comes to life (it reads them at creation).
  MainGame& MakeHub(int brickTimer) {
    SceneObject& object = engine.CreateObject("Hub");
    object.SetActive(false);
    object.SetTag("MainGame");
    auto& hub = object.AddComponent<MainGame>();
    hub.SceneGuide = true;
    hub.BrickTimer = brickTimer;
    object.SetActive(true);
    return hub;
  }

  // A plain cube object, optionally under a parent, at a local position.
  SceneObject& Cube(const std::string& name, Vector3 localPosition, SceneObject* parent = nullptr,
                    const std::string& tag = "Untagged") {
    SceneObject& o = engine.CreateObject(name, parent);
    o.SetTag(tag);
    o.SetLocalPosition(localPosition);
    return o;
  }

  // A template of one empty object (effects whose look does not matter here).
  TemplateRef Template(const std::string& name) {
    SceneObject& root = engine.CreatePrototype(name);
    return TemplateRef{ObjectRef(root), name};
  }

  void RunFor(double seconds) {
    const double end = engine.Time().time + seconds;
    while (engine.Time().time + 1e-9 < end) engine.Frame(kFrame);
  }

  // Live objects with this name (destroyed ones are gone once their frame ended).
  int CountNamed(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : engine.LiveObjects())
      if (o && o->Name() == name && !o->IsDestroying()) ++n;
    return n;
  }

  Engine engine{11};
  HapticLog haptics;
};

}  // namespace shackle::propstest
