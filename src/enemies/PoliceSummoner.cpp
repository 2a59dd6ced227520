// The summoner (Boss_Summons): 5 units from the prisoner it stops, raises its arms and, 1.6 s later,
// makes a copy of itself for each of its summon posts. The copies are full officers: they glide to their
// posts with their agents off, face the prisoner, and once more than three stand there every copy and the
// summoner charge together; from then on all of them catch and fall like ordinary officers.
#include "enemies/Police.h"

#include "platform/core/Core.h"

namespace shackle {

bool Police::SummonerChaseStep() {
  if (DisabledSummons) return false;  // it has summoned: the ordinary catch
  if (FlatDistance() <= kSummonDistance && NMA && NMA->Speed != 0.0f) {
    SetColliders(VerticalCapsule, false);
    SetPose(false, false);
    SetTrigger("Summons");
    SetSpeed(0.0f);
    Invoke("ManageSummons", kSummonSeconds);
    StopSearch = true;
  }
  return true;
}

void Police::ManageSummons() {
  if (DeathPolice) return;  // knocked out before the copies came
  Engine& engine = GetEngine();
  SceneObject& self = Object();
  const Vector3 here = self.Position();
  if (Point_Summons) {
    for (SceneObject* post : Point_Summons->Children()) {
      SceneObject& copy = engine.Instantiate(self, here, Quaternion::Euler(self.LocalEulerAngles()));
      if (auto* clone = copy.GetComponent<Police>()) {
        const Vector3 p = post->Position();
        clone->DisabledSummons = true;
        clone->ListCloneSummons.clear();  // the copies made before it belong to the summoner alone
        clone->PointCloneSummons = {p.x, here.y, p.z};
        clone->ManageCloneSummons(false, &self);
      }
      ListCloneSummons.emplace_back(&copy);
      engine.Instantiate(FX_PoliceGhost, here + Vector3{0, 1, 0}, Quaternion());
    }
  }
  if (AS && ClipSummons_Duplicate) AS->PlayOneShot(ClipSummons_Duplicate);
  Tracking_CloseSummons = true;
  Show(Radar, false);
  DisabledSummons = true;
}

void Police::ManageCloneSummons(bool Attack, SceneObject* Boss) {
  if (!Attack) {
    StopSearch = true;
    if (NMA) NMA->SetEnabled(false);
    CloneSummons_GoToPoint = true;
    if (Distance(Object().Position(), PointCloneSummons) > 1e-4f) Object().LookAt(PointCloneSummons);
    if (AM) {
      AM->SetBool("Walking", false);
      AM->SetBool("IsRunning", false);
      AM->SetBool("Running ARC", true);
    }
    BossSummons = Boss;
  } else {
    StopSearch = false;
    Chase = true;
    if (NMA) NMA->SetEnabled(true);
    SetSpeed(RunningSpeed);
    if (AM) {
      AM->SetBool("Walking", false);
      AM->SetBool("Running ARC", false);
      AM->SetBool("IsRunning", true);
    }
    SetColliders(VerticalCapsule, true);
  }
}

void Police::ManageTrackingCloneSummons() {
  StopSearch = false;
  Chase = true;
  if (CameraCues* camera = Camera()) camera->StartZoomOut();
  SetPose(false, true);
  SetSpeed(RunningSpeed);
  SetColliders(VerticalCapsule, true);
}

void Police::CloneGlidingStep() {
  if (!CloneSummons_GoToPoint) return;
  SceneObject& self = Object();
  if (self.Position() == PointCloneSummons) {
    CloneSummons_GoToPoint = false;
    // Facing him flat, so a post a little above or below him does not tilt the figure.
    const Vector3 prisoner = FlatPrisonerPoint();
    if (Character && Distance(self.Position(), prisoner) > 1e-4f) self.LookAt(prisoner);
    if (Police* summoner = BossSummons ? BossSummons->GetComponent<Police>() : nullptr) summoner->LengthCloneSummons += 1;
  } else {
    self.SetPosition(MoveTowards(self.Position(), PointCloneSummons, kCloneGlideSpeed * DeltaTime()));
  }
}

void Police::SummonerReleaseStep() {
  if (!Tracking_CloseSummons || LengthCloneSummons <= kClonesBeforeCharge) return;
  for (const ObjectRef& copy : ListCloneSummons)
    if (Police* clone = copy ? copy->GetComponent<Police>() : nullptr) clone->ManageCloneSummons(true, nullptr);
  ManageTrackingCloneSummons();
  Tracking_CloseSummons = false;
}

}  // namespace shackle
