// The net shooter (Boss_Trawl): with a net in its launcher it stops 5 units from the prisoner, turns to
// face him for a second and fires a trawl net, then runs on and reloads for 5 s, catching him meanwhile
// like an ordinary officer. Its launcher moves between the hand positions of its poses.
#include "enemies/Police.h"

#include "enemies/RPG.h"
#include "platform/core/Core.h"

namespace shackle {

void Police::ShowLauncher(bool shown) { Show(RPG, shown); }

void Police::LauncherTo(const char* handPosition) {
  class RPG* launcher = RPG ? RPG->GetComponent<class RPG>() : nullptr;
  if (!launcher) return;
  const std::string_view hand = handPosition;
  if (hand == "RPG_Walking") launcher->RPG_Walking();
  else if (hand == "RPG_Running") launcher->RPG_Running();
  else if (hand == "RPG_Shot") launcher->RPG_Shot();
}

bool Police::NetShooterChaseStep() {
  if (!Trawl_Reloaded) return false;  // reloading: the ordinary catch
  if (FlatDistance() <= kNetShotDistance) ManageTrawl(true);
  return true;
}

void Police::AimingStep() {
  // A limp body is left to the physics.
  if (!TrackRPG || DeathPolice || !Character) return;
  const Vector3 target = FlatPrisonerPoint();
  if (Distance(Object().Position(), target) > 1e-4f) Object().LookAt(target);
}

void Police::ManageTrawl(bool Shot) {
  if (AM) AM->SetBool("Walking With RPG", false);
  if (Shot) {
    if (AM) AM->SetBool("Running With RPG", false);
    SetTrigger("RPG Shot");
    StopSearch = true;
    TrackRPG = true;
    // Standing still to aim, the ball passes through him.
    SetColliders(VerticalCapsule, false);
    Invoke("ShotRPG", kAimSeconds);
    LauncherTo("RPG_Shot");
    SetDestination(Object().Position());
    Trawl_Reloaded = false;
  } else {
    if (AM) AM->SetBool("Running With RPG", true);
    TrackRPG = false;
    StopSearch = false;
    SetColliders(VerticalCapsule, true);
    LauncherTo("RPG_Running");
  }
}

void Police::ShotRPG() {
  // Knocked out while aiming (a blast reaches him through his lowered guard): no shot from the ground,
  // and he stays down; the launcher is loaded again for when he is up.
  if (DeathPolice) {
    TrackRPG = false;
    Invoke("ReloadTrawl", kReloadSeconds);
    return;
  }
  class RPG* launcher = RPG ? RPG->GetComponent<class RPG>() : nullptr;
  if (launcher && Character && !PrisonerInvisible() && !PrisonerWasted()) launcher->Shot(Character.Get(), &Object());
  if (AS && ClipTrawl_Shoot) AS->PlayOneShot(ClipTrawl_Shoot);
  Invoke("ReloadTrawl", kReloadSeconds);
  ManageTrawl(false);
}

}  // namespace shackle
