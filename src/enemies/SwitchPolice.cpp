// The display officer.
#include "enemies/SwitchPolice.h"

#include "level/MainGame.h"
#include "platform/core/Core.h"

namespace shackle {

// Dresses a figure by its Types value at start and, each time it is shown, may schedule one
// smoking animation through a delayed call.
SHACKLE_COMPONENT(SwitchPolice)

void SwitchPolice::Describe(ClassBuilder<SwitchPolice>& c) {
  SHACKLE_FIELD(c, Clothes);
  SHACKLE_FIELD(c, AM);
  SHACKLE_FIELD(c, MG);
  SHACKLE_FIELD(c, Types);
  SHACKLE_OPERATION(c, ShowAnimationPoliceSmoking);
}

void SwitchPolice::OnStart() {
  AM = Object().GetComponent<Animator>();
  MG = MainGame::Find(GetEngine());
  Color uniform;
  if (Types == Type::Dive) {
    uniform = Color{0, 0, 0, 1};
  } else if (Types == Type::Ghost) {
    uniform = Color{1, 0, 0, 1};
  } else {
    // The other kinds keep the colours their renderers already have.
    return;
  }
  for (const Ref<MeshRenderer>& part : Clothes)
    if (part) part->SetColor(uniform);
}

void SwitchPolice::OnShown() {
  // The armoured officer and the net shooter hold their gear and never smoke.
  if (Types != Type::Swat && Types != Type::Trawl) Invoke("ShowAnimationPoliceSmoking", kSmokingDelay);
}

void SwitchPolice::ShowAnimationPoliceSmoking() {
  // The animator is looked up again if OnStart has not found one, so the trigger does not depend
  // on that having run; without an animator nothing happens.
  if (!AM) AM = Object().GetComponent<Animator>();
  if (AM) AM->SetTrigger("Smoking");
}

}  // namespace shackle
