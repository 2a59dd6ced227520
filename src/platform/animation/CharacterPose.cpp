// CharacterPose: moves the named parts of a primitive-built character (or of a door, the car's stairs,
// an icon) from its Animator's current state, with a short cross-fade when the state changes.
#include <cmath>
#include <deque>

#include "platform/animation/Animation.h"

namespace shackle {

namespace {

// The first descendant of that name, nearest levels first (a rig's parts are a few levels deep).
SceneObject* FindDescendant(SceneObject& root, const std::string& name) {
  std::deque<SceneObject*> open(root.Children().begin(), root.Children().end());
  while (!open.empty()) {
    SceneObject* o = open.front();
    open.pop_front();
    if (o->Name() == name) return o;
    open.insert(open.end(), o->Children().begin(), o->Children().end());
  }
  return nullptr;
}

}  // namespace

void CharacterPose::Rebind() {
  // Put the parts back at rest first, so a rebind after posing does not take a pose for the rest.
  for (Bone& p : parts_)
    if (SceneObject* o = p.object.Get()) {
      o->SetLocalPosition(p.restPosition);
      o->SetLocalRotation(p.restRotation);
    }
  parts_.clear();
  posesFor_ = nullptr;
  bound_ = true;
  lastState_ = -2;
  library_ = &GetEngine().Service<AnimationService>().Poses();
  const std::vector<std::string>& names = library_->PartNames();
  for (size_t i = 0; i < names.size(); ++i) {
    SceneObject* o = names[i] == "." ? &Object() : FindDescendant(Object(), names[i]);
    if (!o) continue;  // parts a rig does not have are skipped
    Bone p;
    p.id = int(i);
    p.object = o;
    p.restPosition = o->LocalPosition();
    p.restRotation = o->LocalRotation();
    parts_.push_back(p);
  }
}

SceneObject* CharacterPose::Part(std::string_view name) const {
  if (!library_) return nullptr;
  int id = library_->FindPart(name);
  for (const Bone& p : parts_)
    if (p.id == id) return p.object.Get();
  return nullptr;
}

const Pose* CharacterPose::PoseOf(const ControllerDefinition& definition, int state) {
  if (posesFor_ != &definition || statePoses_.size() != definition.states.size()) {
    posesFor_ = &definition;
    statePoses_.clear();
    for (const AnimatorState& s : definition.states) statePoses_.push_back(library_->Find(s.pose));
  }
  return statePoses_[size_t(state)];
}

void CharacterPose::Apply() {
  if (!bound_) Rebind();
  if (!animator_) animator_ = Object().GetComponent<Animator>();
  const Animator* animator = animator_.Get();
  const ControllerDefinition* definition = animator ? animator->Definition() : nullptr;
  int state = animator ? animator->StateIndex() : -1;
  if (!definition || state < 0 || parts_.empty()) return;

  if (animator->EntryCount() != seenEntries_) {
    // A new state (or a new pass of the same one): blend from wherever the parts are now.
    seenEntries_ = animator->EntryCount();
    fadeLength_ = animator->EntryFade() < 0.0f ? Fade : animator->EntryFade();
    fadeTime_ = 0.0f;
    for (Bone& p : parts_) {
      p.fromRotation = p.rotation;
      p.fromPosition = p.position;
    }
  }
  bool fading = fadeLength_ > 0.0f && fadeTime_ < fadeLength_;
  float time = animator->NormalizedTime();
  float weight = fading ? fadeTime_ / fadeLength_ : 1.0f;
  // Standing still (a switched-off controller, a paused game, a held last pose): nothing moves.
  if (state == lastState_ && time == lastTime_ && weight == lastWeight_) return;
  lastState_ = state;
  lastTime_ = time;
  lastWeight_ = weight;

  const AnimatorState& s = definition->states[size_t(state)];
  const Pose* pose = PoseOf(*definition, state);
  float phase = s.loop ? time - std::floor(time) : Clamp01(time);
  for (Bone& p : parts_) {
    SceneObject* o = p.object.Get();
    if (!o) continue;  // a prop that was destroyed
    Quaternion rotation;
    Vector3 position;
    int track = pose ? pose->trackOfPart[size_t(p.id)] : -1;
    if (track >= 0) {
      const PoseTrack& t = pose->tracks[size_t(track)];
      if (!t.rotation.empty()) rotation = Quaternion::Euler(SampleKeys(t.rotation, phase));
      position = SampleKeys(t.position, phase);
    }
    if (weight < 1.0f) {
      rotation = Slerp(p.fromRotation, rotation, weight);
      position = Lerp(p.fromPosition, position, weight);
    }
    if (o == &Object()) {
      // The root is moved by others too (agents, bodies, game code): pose it about where it stands now.
      p.restPosition = o->LocalPosition() - p.position;
      p.restRotation = o->LocalRotation() * p.rotation.Inverse();
    }
    p.rotation = rotation;
    p.position = position;
    o->SetLocalRotation(p.restRotation * rotation);
    o->SetLocalPosition(p.restPosition + position);
  }
}

void CharacterPose::OnStart() {
  if (!bound_) Rebind();
}

void CharacterPose::OnLateFrame() {
  // The scaled frame time: a paused game holds its cross-fades as it holds its states.
  fadeTime_ += DeltaTime();
  Apply();
}

SHACKLE_COMPONENT(CharacterPose)

}  // namespace shackle
