// The ghost caller (Boss_Ghost): a red-uniformed officer; every hit, the knocking one too, starts a
// chain that releases a ghost 2 s later and another every 5 s, all chains together bounded by the
// count of Point_Ghost's children. Only the first two ghosts hunt the prisoner; the rest patrol.
#include "enemies/Ghost.h"
#include "enemies/Police.h"

#include "platform/core/Core.h"

namespace shackle {

void Police::ManageGhost() {
  const int bound = Point_Ghost ? Point_Ghost->ChildCount() : 0;
  if (LengthPoliceGhost >= bound) return;
  Engine& engine = GetEngine();
  const Vector3 at = Object().Position();
  if (SceneObject* ghost = engine.Instantiate(Police_Ghost, at, Quaternion())) {
    const Vector3 turn = Object().LocalEulerAngles();
    ghost->SetLocalEulerAngles({turn.x, turn.y + kGhostTurn, turn.z});
    if (auto* spirit = ghost->GetComponent<Ghost>()) {
      spirit->Character = Character;
      if (LengthPoliceGhost < kHuntingGhosts) spirit->FollowCharacter = true;
    }
    engine.Instantiate(FX_PoliceGhost, ghost->Position() + Vector3{0, 1, 0}, Quaternion(), ghost);
  }
  LengthPoliceGhost += 1;
  Invoke("ManageGhost", kNextGhostDelay);
}

}  // namespace shackle
