// An automatic door: a prisoner at its trigger opens it at once; an officer at the trigger is remembered
// and the door opens when that officer comes within 3 units. Opening plays the door sound, switches the
// animation (the opening) on and removes the blocking box collider; a door never closes again.
#pragma once

#include <vector>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class BoxCollider;

class Door : public Component {
 public:
  static constexpr float kOfficerReach = 3.0f;

  ObjectRef Police;  // run time: the officer that entered the trigger
  bool Open = false;
  Ref<AudioSource> AS;
  AudioClipRef ClipDoor;

  void OpenDoor();

  void OnCreate() override;
  void OnFrame() override;
  void OnTriggerEnter(const TriggerEvent& trigger) override;

  static void Describe(ClassBuilder<Door>& c);

 private:
  static constexpr size_t kColliderRoom = 4;
  std::vector<BoxCollider*> boxes_;  // the door's colliders when it opens, kept from door to door
};

}  // namespace shackle
