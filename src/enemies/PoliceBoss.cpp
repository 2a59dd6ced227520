// The boss kinds of officer: the set-up of each kind and its hooks in the ordinary states.
#include "enemies/Police.h"

#include "platform/core/Core.h"

namespace shackle {

// ---- Boss hooks -----------------------------------------------------------------------------------
// Every kind behaves as the ordinary officer here until its own behaviour is added: the diver's
// lunge, the armoured officer's reel and shed armour, the ghost caller's ghosts, the net shooter's
// shot and the summoner's clones each go into the hook named for that moment.

void Police::ManageBosses(int Length) {
  switch (Type(Length)) {
    case Type::Boss_Dive:  // black uniform; the lunge itself is a chase-step hook
      for (const Ref<MeshRenderer>& part : Clothes)
        if (part) part->SetColor(Color{0, 0, 0, 1});
      ActivePoliceDive = true;
      break;
    case Type::Boss_Swat:  // wears one armour piece picked at random from the alternatives
      if (!Swat_Props.empty() && !Swat_Accessories.empty()) {
        Swat_Props[0] = Swat_Accessories[size_t(Rand().Range(0, int(Swat_Accessories.size())))];
        // Only the piece picked is worn (and later shed); the alternatives stay off the figure.
        for (const ObjectRef& piece : Swat_Accessories) Show(piece, piece == Swat_Props[0]);
      }
      break;
    case Type::Boss_Ghost:  // red uniform
      for (const Ref<MeshRenderer>& part : Clothes)
        if (part) part->SetColor(Color{1, 0, 0, 1});
      break;
    case Type::Boss_Trawl:  // starts with a net in the launcher
      Trawl_Reloaded = true;
      break;
    case Type::Normal:
    case Type::Boss_Helicopter:
    case Type::Boss_Summons:
      break;
  }
}

void Police::BossFrameSteps() {
  CloneGlidingStep();
  SummonerReleaseStep();
  AimingStep();
}

bool Police::BossChaseStep() {
  if (Types == Type::Boss_Trawl) return NetShooterChaseStep();
  if (Types == Type::Boss_Summons) return SummonerChaseStep();
  if (ActivePoliceDive) {
    DiverChaseStep();
    return true;
  }
  return false;
}

void Police::BossDiveCatch() { DiverDiveCatch(); }

void Police::BossHit() {
  if (Types == Type::Boss_Ghost) Invoke("ManageGhost", kFirstGhostDelay);
  if (Types == Type::Boss_Swat && !Swat_Props.empty()) ManageSwatAccessories();
}

void Police::BossHitAbsorbed() {
  if (Types != Type::Boss_Swat) return;
  if (!ActiveClip) {
    if (AS && ClipSwat_Hit) AS->PlayOneShot(ClipSwat_Hit);
    ActiveClip = true;
    Invoke("DisactiveClip", kSwatClipGap);
  }
  ManageAnimationHitSwat();
}

}  // namespace shackle
