// The ball's small world (BallFixture.h) made ready for the powers: the shipped prisoner with play
// started, bare officers and walls to strike, the screen press, and frames that end their presses as
// the executable does.
#pragma once

#include <string>

#include "BallFixture.h"
#include "enemies/ExplosionForce.h"
#include "enemies/Police.h"
#include "platform/input/Input.h"

namespace shackle::balltest {

class PowerScene : public BallScene {
 protected:
  // The shipped prisoner at `at`, facing +z, with the hub's play started.
  shackle::Character& ShippedPrisoner(Vector3 at = {}) {
    SceneObject& o = Make("level/Prisoner", at);
    hub->Character = o;
    hub->StartGame = true;
    prisoner = o.GetComponent<shackle::Character>();
    return *prisoner;
  }

  // A bare officer standing at `at`, chasing or not: a capsule of his own and no agent; `carried` puts
  // him on a kinematic body as shipped officers are (knocked out, it goes limp and can be pushed aside).
  Police& Officer(Vector3 at, bool chasing = false, bool carried = false) {
    SceneObject& o = engine.CreateObject("Officer");
    o.SetTag("Police");
    o.SetLayer(13);
    o.SetPosition(at);
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.Radius = 0.35f;
    capsule.Height = 1.8f;
    capsule.Center = {0, 0.9f, 0};
    if (carried) {
      Body& body = o.AddComponent<Body>();
      body.Kinematic = true;
      body.Mass = 60;
    }
    Police& police = o.AddComponent<Police>();
    police.StopSearch = true;
    police.Chase = chasing;
    return police;
  }

  // A wall of `size` (a long one along x by default) holding three bricks.
  SceneObject& Wall(Vector3 at, Vector3 size = {3, 2, 0.5f}) {
    SceneObject& wall = engine.CreateObject("Wall");
    wall.SetTag("Bricks");
    wall.SetPosition(at);
    auto& box = wall.AddComponent<BoxCollider>();
    box.Size = size;
    box.Center = {0, 1, 0};
    wall.AddComponent<ExplosionForce>().Force = 30;
    for (int i = 0; i < 3; ++i) engine.CreateObject("Brick", &wall).SetLocalPosition({float(i) - 1.0f, 0.5f, 0});
    return wall;
  }

  static bool Burst(const SceneObject& wall) { return wall.ChildCount() == 0; }

  void Press(bool held) { engine.Service<Input>().SetPointer({10, 10}, held); }

  void Frames(double seconds) {
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      engine.Frame(kFrame);
      engine.Service<Input>().EndFrame();
    }
  }

  // A fresh scene for the next case of a table, the finger lifted first.
  void Reset() {
    Press(false);
    Frames(kFrame);
    for (SceneObject* o : engine.LiveObjects()) engine.Destroy(o);
    engine.Frame(kFrame);
    haptics.pulses.clear();
    prisoner = nullptr;
    SetUp();
  }
};

}  // namespace shackle::balltest
