// Automatic doors.
#include "enemies/Door.h"

#include "platform/animation/Animation.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

SHACKLE_COMPONENT(Door)

void Door::Describe(ClassBuilder<Door>& c) {
  SHACKLE_FIELD(c, Police);
  SHACKLE_FIELD(c, Open);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipDoor);
  SHACKLE_OPERATION(c, OpenDoor);
}

void Door::OnCreate() {
  AS = Object().GetComponent<AudioSource>();
  // Room for the door's colliders (its blocking box and its sensing trigger): it opens in play, where
  // nothing should allocate.
  boxes_.reserve(kColliderRoom);
}

void Door::OnFrame() {
  if (AS) {
    const int sound = Saved(GetEngine()).GetInt("Sound", 1);
    if (sound == 0) AS->Mute = true;
    else if (sound == 1) AS->Mute = false;
  }
  if (!Open && Police && Distance(Object().Position(), Police->Position()) <= kOfficerReach) OpenDoor();
}

void Door::OnTriggerEnter(const TriggerEvent& trigger) {
  if (Open || !trigger.other) return;
  SceneObject& other = *trigger.other;
  if (other.CompareTag("Police")) Police = other;
  else if (other.CompareTag("Prisonnier") || other.CompareTag("Character")) OpenDoor();
}

void Door::OpenDoor() {
  if (Open) return;
  if (AS && ClipDoor) AS->PlayOneShot(ClipDoor);
  if (auto* animator = Object().GetComponent<Animator>()) animator->SetEnabled(true);
  // The blocking collider, not the trigger that senses who comes.
  Object().GetComponents(boxes_);
  for (BoxCollider* box : boxes_)
    if (!box->IsTrigger) {
      box->SetEnabled(false);
      GetEngine().Destroy(box);
      break;
    }
  Open = true;
}

}  // namespace shackle
