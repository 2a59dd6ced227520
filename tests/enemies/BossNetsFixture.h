// A yard for the net shooter and the summoner: the real assets, walkable ground, the shared patrol
// points and the shipped prisoner figure carrying the prisoner role, with boss officers made from their
// shipped templates. No level hub: the officers are alarmed directly, and a catch shows on the prisoner.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GameAssets.h"
#include "enemies/Police.h"
#include "platform/animation/Animation.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"
#include "player/Character.h"

namespace shackle::bosstest {

class BossYard : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    engine.emplace(7);
    ASSERT_TRUE(testing::UseGameAssets(*engine));
    testing::MakeWalkableGround(*engine, 80);
    SceneObject& patrol = engine->CreateObject("All Point Patrol");
    engine->CreateObject("Far corner", &patrol).SetPosition({30, 0, 30});
  }

  // The prisoner from his level template, standing at `at`.
  Character& Prisoner(Vector3 at) {
    prisoner = Spawn("level/Prisoner", at).GetComponent<Character>();
    EXPECT_NE(prisoner, nullptr);
    return *prisoner;
  }

  SceneObject& Spawn(const std::string& name, Vector3 at, float yaw = 0.0f) {
    std::string error;
    SceneObject* root = engine->FindTemplate(name, error);
    EXPECT_NE(root, nullptr) << error;
    return engine->Instantiate(*root, at, Quaternion::Euler({0, yaw, 0}));
  }

  // A boss officer of this template, given the prisoner and alarmed once it has started.
  Police& Alarmed(const std::string& name, Vector3 at, float yaw = 0.0f) {
    Police& officer = *Spawn(name, at, yaw).GetComponent<Police>();
    engine->Frame(kFrame);
    OfficerDuty& duty = officer;
    duty.BeginPatrol(ObjectRef(&prisoner->Object()));
    officer.ChaseCharacter();
    return officer;
  }

  void Run(double seconds) {
    for (int i = int(seconds / kFrame + 0.5); i > 0; --i) engine->Frame(kFrame);
  }

  // Frames until `done` holds; false when `seconds` pass first.
  template <class Done>
  bool Until(double seconds, Done done) {
    for (int i = int(seconds / kFrame + 0.5); i > 0; --i) {
      engine->Frame(kFrame);
      if (done()) return true;
    }
    return false;
  }

  // Live objects carrying this component (destroyed ones leave at the end of their frame).
  template <class T>
  int Live() const {
    int n = 0;
    for (T* c : engine->FindComponents<T>())
      if (!c->Object().IsDestroying()) ++n;
    return n;
  }

  // Whether `officer` catches the prisoner within `seconds`, by the ordinary reach of 1.5 units.
  ::testing::AssertionResult CatchesAtArmsLength(const Police& officer, double seconds) {
    if (!Until(seconds, [&] { return prisoner->IsWasted; })) return ::testing::AssertionFailure() << "no catch";
    const float reach = Flat(officer.Object().Position(), prisoner->Object().Position());
    if (reach > Police::kCatchDistance + 1e-3f) return ::testing::AssertionFailure() << "caught from " << reach;
    return ::testing::AssertionSuccess();
  }

  static float Flat(Vector3 a, Vector3 b) { return Distance(Vector3{a.x, 0, a.z}, Vector3{b.x, 0, b.z}); }
  static bool Shown(const ObjectRef& o) { return o && o->ActiveInHierarchy(); }
  static bool CollidersOn(const std::vector<Ref<Collider>>& colliders) {
    for (const auto& c : colliders)
      if (!c || !c->Enabled()) return false;
    return !colliders.empty();
  }

  std::optional<Engine> engine;
  Character* prisoner = nullptr;
};

}  // namespace shackle::bosstest
