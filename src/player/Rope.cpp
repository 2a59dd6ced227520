// The rope's two end attachments.
#include "player/Rope.h"

#include "platform/core/Engine.h"
#include "player/Bomb.h"
#include "player/Character.h"

namespace shackle {

SHACKLE_COMPONENT(Rope)

namespace {

// The prisoner's shackle piece: his role's Connect, else a child named so, else the prisoner himself.
SceneObject* PrisonerEnd(SceneObject& prisoner) {
  if (const auto* role = prisoner.GetComponent<shackle::Character>(); role && role->Connect) return role->Connect.Get();
  SceneObject* connect = prisoner.FindChild("Connect");
  return connect ? connect : &prisoner;
}

SceneObject* BallEnd(SceneObject& ball) {
  if (const auto* bomb = ball.GetComponent<shackle::Bomb>(); bomb && bomb->Connect) return bomb->Connect.Get();
  return &ball;
}

}  // namespace

// Only the simulated rope is taken here: the ends are tied from the first frame on, once the loadout has
// made every ball and said which one this rope holds.
void Rope::OnCreate() { OR = Object().GetComponent<PhysicsRope>(); }

void Rope::OnStart() { Attach(); }

void Rope::OnPhysicsStep() {
  if (!IsAttached()) Attach();
}

void Rope::Attach() {
  Engine& engine = GetEngine();
  if (!OR) OR = Object().GetComponent<PhysicsRope>();
  Character = engine.FindWithTag("Character");
  Bomb.clear();
  for (SceneObject* ball : engine.FindAllWithTag("Bomb"))
    if (ball->GetComponent<shackle::Bomb>()) Bomb.emplace_back(*ball);
  if (!OR) return;
  if (Character && !OPA_Character) {
    OPA_Character = PrisonerEnd(*Character);
    OR->EndA = OPA_Character;
  }
  if (LengthBall >= 0 && LengthBall < int(Bomb.size()) && !OPA_Bomb) {
    OPA_Bomb = BallEnd(*Bomb[LengthBall]);
    OR->EndB = OPA_Bomb;
  }
}

}  // namespace shackle
