// Debris pieces: loose, then settling, sinking and gone.
#include "enemies/Bricks.h"

#include "level/MainGame.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

// Runs a debris piece through three stages: free physics until the timer sets Down, a wait until
// it is slow enough to lose its body, then sinking until it is destroyed. OnFrame tells the last
// two apart by whether RB is still set.
SHACKLE_COMPONENT(Bricks)

void Bricks::Describe(ClassBuilder<Bricks>& c) {
  SHACKLE_FIELD(c, RB);
  SHACKLE_FIELD(c, OriginalPosition);
  SHACKLE_FIELD(c, Down);
  SHACKLE_FIELD(c, IncludesHaptic);
  SHACKLE_FIELD(c, MG);
  SHACKLE_OPERATION(c, ReloadPhysic);
  SHACKLE_OPERATION(c, ShowHaptic);
}

void Bricks::OnStart() {
  RB = Object().GetComponent<Body>();
  MG = MainGame::Find(GetEngine());
  Invoke("ReloadPhysic", MG ? MG->BrickTimer : kDefaultBrickTimer);
  if (IncludesHaptic) {
    Invoke("ShowHaptic", kHapticDelay);
    IncludesHaptic = false;
  }
}

void Bricks::ReloadPhysic() { Down = true; }

void Bricks::ShowHaptic() {
  if (MG) MG->Haptic("Failure");
}

void Bricks::OnFrame() {
  if (!Down) return;
  SceneObject& piece = Object();
  if (RB) {
    if (RB->Speed() <= kSettleSpeed) {
      // At rest: from here on the piece no longer collides and sinks where it lies.
      OriginalPosition = piece.Position();
      Engine& engine = GetEngine();
      if (auto* box = piece.GetComponent<BoxCollider>()) engine.Destroy(box);
      engine.Destroy(RB.Get());
      RB = nullptr;
    }
  } else {
    const Vector3 floor{OriginalPosition.x, kSinkTarget, OriginalPosition.z};
    piece.SetPosition(MoveTowards(piece.Position(), floor, kSinkSpeed * DeltaTime()));
  }
  // At 0.25 units per second, a piece resting at height 0 gets here after 2 seconds, well before
  // the sink target of -4. Once Down is set, this also removes a piece that falls this low with
  // its body still on.
  if (piece.Position().y <= kVanishHeight) {
    GetEngine().Destroy(&piece);
    Down = false;
  }
}

}  // namespace shackle
