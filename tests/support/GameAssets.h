// Fixture scenes for the game's tests: an engine pointed at the real assets the way the executable
// points it (templates and scenes, sound clips, navigation and physics settings, animation
// controllers), and a walkable ground.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle::testing {

inline std::string AssetsFolder() { return std::string(SHACKLE_SOURCE_DIR) + "/assets"; }

inline ::testing::AssertionResult UseGameAssets(Engine& engine) {
  const std::string assets = AssetsFolder();
  std::string error;
  if (!UseAssets(engine, assets, error)) return ::testing::AssertionFailure() << error;
  engine.Service<AudioService>().SetClipFolder(assets + "/audio");
  if (!engine.Service<NavService>().LoadSettings(assets, error)) return ::testing::AssertionFailure() << error;
  if (!engine.Service<PhysicsService>().LoadSettings(assets, error)) return ::testing::AssertionFailure() << error;
  engine.Service<AnimationService>().SetFolder(assets + "/animation");
  return ::testing::AssertionSuccess();
}

// A square of walkable ground `size` units across with its top at height 0, on `layer` (the levels'
// ground layer by default, which the officers do not sense).
inline SceneObject& MakeWalkableGround(Engine& engine, float size, int layer = 1) {
  SceneObject& ground = engine.CreateObject("Ground");
  ground.SetLayer(layer);
  ground.AddComponent<NavSurface>().Size = {size, 0, size};
  auto& slab = ground.AddComponent<BoxCollider>();
  slab.Size = {size, 1, size};
  slab.Center = {0, -0.5f, 0};
  return ground;
}

}  // namespace shackle::testing
