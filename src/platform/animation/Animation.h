// The face of src/platform/animation.
// Animation: controllers (named bool parameters and triggers, states with lengths, transitions, and
// operations called by name when a state ends) and the procedural posing of characters built from
// primitive parts. The logical state is all the game relies on, so everything here works headless;
// posing only moves the parts' local transforms, which the renderer then draws.
//
// A controller is data, assets/animation/<name>.json:
//   {"bools": ["IsRunning", ...], "triggers": ["Throw", ...], "default": "Idle",
//    "states": [{"name": "Idle", "length": 2.0, "loop": true, "pose": "Idle", "speed": 1.0,
//                "end": ["GettingUp"]}, ...],
//    "transitions": [{"from": "*" | "Idle" | ["Idle", "Run"], "to": "Run",
//                     "when": {"IsRunning": true}, "triggers": ["Throw"], "atEnd": false,
//                     "fade": 0.15}, ...]}
// A state's "pose" defaults to its name; "end" lists operations called on every component of the
// object whose class has them, once each time the (non-looping) state plays to its end.
// Poses are data too, assets/animation/poses.json:
//   {"poses": {"Walk": {"LegL": {"rotation": [[t, x, y, z], ...], "position": [[t, x, y, z], ...]},
//                       ...}, ...}}
// keys at normalised state time t (0..1), rotations as Euler degrees added to the part's rest
// rotation, positions as offsets from its rest position (in the parent's space).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Core.h"
#include "platform/core/DataNode.h"

namespace shackle {

// ---- Controller definitions ----------------------------------------------------------------------

struct AnimatorState {
  std::string name;
  float length = 1.0f;  // seconds at speed 1
  bool loop = true;     // a looping state never ends (no end operations, no exits at its end)
  float speed = 1.0f;
  std::string pose;     // name in the pose library; the state's name unless given
  std::vector<std::string> endOperations;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;               // state index, or any state
  int to = 0;
  std::vector<std::pair<int, bool>> bools;  // bool parameter index and the value it must have
  std::vector<int> triggers;                // all must be set; they are consumed when this fires
  bool atEnd = false;                       // only once the source state has played to its end
  float fade = -1.0f;                       // cross-fade seconds for the poser; < 0: the poser's own
};

struct ControllerDefinition {
  std::string name;
  std::vector<std::string> bools;
  std::vector<std::string> triggers;
  std::vector<AnimatorState> states;
  int defaultState = 0;
  // Any-state transitions first, then the others, each group in file order; the first that holds wins.
  std::vector<AnimatorTransition> transitions;

  int FindState(std::string_view stateName) const;  // -1 when none
  int FindBool(std::string_view parameter) const;
  int FindTrigger(std::string_view parameter) const;
};

// Reads a controller from parsed data; false with "file:line: what is wrong" (one line per problem).
bool ReadControllerDefinition(const DataNode& file, const std::string& fileName, ControllerDefinition& out,
                              std::string& error);
// Reads and checks a controller file; its name is the file name without folder and ".json".
bool LoadControllerDefinition(const std::string& path, ControllerDefinition& out, std::string& error);

// ---- Poses ---------------------------------------------------------------------------------------

struct PoseKey {
  float t = 0.0f;  // normalised state time, 0..1
  Vector3 value;
};

struct PoseTrack {
  int part = -1;  // index into PoseLibrary::PartNames()
  std::vector<PoseKey> rotation;  // Euler degrees, sorted by t
  std::vector<PoseKey> position;
};

struct Pose {
  std::string name;
  std::vector<PoseTrack> tracks;
  std::vector<int> trackOfPart;  // per part index: index into tracks, or -1
};

// Linear interpolation between keys, held flat before the first and after the last; zero when empty.
Vector3 SampleKeys(const std::vector<PoseKey>& keys, float t);

class PoseLibrary {
 public:
  // Replaces the library with the poses of a parsed file; false with "file:line: ..." and the library
  // unchanged.
  bool Read(const DataNode& file, const std::string& fileName, std::string& error);
  bool Load(const std::string& path, std::string& error);

  const Pose* Find(std::string_view poseName) const;
  // Every part name some pose moves ("Hips", "LegL", "Hand.R", "." for the posed object itself).
  const std::vector<std::string>& PartNames() const { return partNames_; }
  int FindPart(std::string_view partName) const;
  std::vector<std::string> PoseNames() const;
  size_t Size() const { return poses_.size(); }

 private:
  std::vector<Pose> poses_;
  std::unordered_map<std::string, size_t> byName_;
  std::vector<std::string> partNames_;
};

// ---- The engine service --------------------------------------------------------------------------

// Owns the controller definitions and the pose library, loaded from a folder on first use.
class AnimationService : public EngineService {
 public:
  // Where definitions are read unless the executable says otherwise (relative to the working folder).
  static constexpr const char* kDefaultFolder = "assets/animation";

  explicit AnimationService(Engine& engine);

  // The folder holding <controller>.json and poses.json. Definitions found before keep working.
  void SetFolder(std::string folder);
  const std::string& Folder() const { return folder_; }

  // The controller of that name: one added in code, or <folder>/<name>.json read on first use. Null,
  // with the reason in `error`, when it is missing or refused; the refusal is remembered (and written
  // once to standard error) so a bad file costs nothing per frame.
  std::shared_ptr<const ControllerDefinition> FindController(const std::string& name, std::string& error);
  // A definition made in code (tests, tools); replaces one of the same name.
  void AddController(ControllerDefinition definition);

  // <folder>/poses.json, read on first use; empty (and the reason in PoseError()) when refused.
  const PoseLibrary& Poses();
  const std::string& PoseError() const { return poseError_; }
  void SetPoses(PoseLibrary poses);

 private:
  std::string folder_ = kDefaultFolder;
  std::unordered_map<std::string, std::shared_ptr<const ControllerDefinition>> controllers_;
  std::unordered_map<std::string, std::string> refused_;
  PoseLibrary poses_;
  bool posesLoaded_ = false;
  std::string poseError_;
};

// ---- Components ----------------------------------------------------------------------------------

// An object's animation controller (the game's `AM`). It advances on the scaled frame clock in OnFrame,
// so a paused game (time scale 0) freezes it, and a disabled Animator stands still (doors, stairs and
// station icons are switched on when they should play). Parameters can be set while it is off; they
// act once it runs. Parameter names that the controller lacks are ignored (GetBool reads false).
class Animator : public Component {
 public:
  std::string Controller;  // definition name: assets/animation/<Controller>.json
  float Speed = 1.0f;      // multiplies every state's speed; 0 holds the pose

  void SetBool(std::string_view parameter, bool value);
  bool GetBool(std::string_view parameter) const;
  // A trigger stays set until a transition that needs it fires (it is consumed) or it is reset.
  void SetTrigger(std::string_view parameter);
  void ResetTrigger(std::string_view parameter);
  bool IsTriggerSet(std::string_view parameter) const;
  bool HasParameter(std::string_view parameter) const;

  // Enters a state at once from its start (no cross-fade); unknown names are ignored.
  void Play(std::string_view state);
  // Name of the current state; empty when the controller could not be found.
  const std::string& CurrentState() const;
  bool IsInState(std::string_view state) const;
  // Time in the current state over its length: 0 at entry, 1 at the end of a pass; a looping state
  // keeps counting (2.5 is halfway through its third loop), a non-looping one stops at 1.
  float NormalizedTime() const;
  float StateTime() const { return time_; }
  // The current state has played to its end (never for a looping state).
  bool StateEnded() const { return ended_; }

  // Seconds of animation time to run now: what OnFrame does with the frame's scaled time. Transitions
  // whose conditions hold fire first, then time advances; a non-looping state reaching its end calls its
  // end operations once and may leave at once through an "atEnd" transition.
  void Advance(float seconds);

  // Switches to another definition (or the one named by Controller when empty): parameters are cleared
  // and its default state is entered.
  void SetController(const std::string& name);
  void UseDefinition(std::shared_ptr<const ControllerDefinition> definition);
  const ControllerDefinition* Definition() const;
  // Why no definition is in use (empty when one is).
  const std::string& Error() const { return error_; }

  // For the poser: current state index (-1: none), how many states have been entered so far (a new
  // pass bumps it), and the cross-fade the last entry asked for (< 0: the poser's default).
  int StateIndex() const;
  uint64_t EntryCount() const { return entries_; }
  float EntryFade() const { return entryFade_; }

  void OnCreate() override;
  void OnFrame() override;

  Animator() = default;
  Animator(const Animator& other) : Component(other), Controller(other.Controller), Speed(other.Speed) {}

  void SetTriggerOperation(const std::string& parameter) { SetTrigger(parameter); }
  void ResetTriggerOperation(const std::string& parameter) { ResetTrigger(parameter); }
  void PlayOperation(const std::string& state) { Play(state); }
  static void Describe(ClassBuilder<Animator>& c) {
    SHACKLE_FIELD(c, Controller);
    SHACKLE_FIELD(c, Speed);
    c.Operation("SetTrigger", &Animator::SetTriggerOperation);
    c.Operation("ResetTrigger", &Animator::ResetTriggerOperation);
    c.Operation("Play", &Animator::PlayOperation);
  }

 private:
  bool Ready() const;  // resolves the definition on first need
  void Enter(int state, float fade);
  bool TryTransitions();
  bool Holds(const AnimatorTransition& t) const;
  void CallEndOperations(const AnimatorState& state);

  mutable std::shared_ptr<const ControllerDefinition> definition_;
  mutable bool resolved_ = false;
  mutable std::string resolvedName_;
  mutable std::string error_;
  mutable std::vector<uint8_t> bools_;
  mutable std::vector<uint8_t> triggers_;
  mutable int state_ = -1;
  mutable float time_ = 0.0f;
  mutable bool ended_ = false;
  mutable uint64_t entries_ = 0;
  mutable float entryFade_ = -1.0f;
  static constexpr size_t kEndCalleeRoom = 16;
  std::vector<Component*> endCallees_;  // the object's components when a state ends, kept between ends
};

// Poses an object's named parts from its Animator's state each frame (after all frame work): the
// current state's pose sampled at its normalised time, cross-faded from the previous pose over a short
// time. Parts are the object itself (".") and descendants found by name when it starts ("Hips", "Body",
// "Head", "ArmL", "ArmR", "LegL", "LegR", "Hand.R", "Hinge", ...); parts a rig lacks are skipped, and
// parts a pose does not move return to the rest placement they had when the rig was bound.
class CharacterPose : public Component {
 public:
  float Fade = 0.15f;  // cross-fade seconds when a transition does not say

  // Finds the parts again and takes their current placement as rest (after building or changing a rig).
  void Rebind();
  // Poses the parts now from the Animator (OnLateFrame does it every frame).
  void Apply();
  int BoundParts() const { return int(parts_.size()); }
  // The bound part of that name, or null.
  SceneObject* Part(std::string_view name) const;

  void OnStart() override;
  void OnLateFrame() override;

  CharacterPose() = default;
  CharacterPose(const CharacterPose& other) : Component(other), Fade(other.Fade) {}
  static void Describe(ClassBuilder<CharacterPose>& c) {
    SHACKLE_FIELD(c, Fade);
    SHACKLE_OPERATION(c, Rebind);
  }

 private:
  struct Bone {
    int id = -1;  // index into the pose library's part names
    ObjectRef object;
    Vector3 restPosition;
    Quaternion restRotation;
    Quaternion rotation;  // offsets applied last
    Vector3 position;
    Quaternion fromRotation;  // offsets when the current cross-fade began
    Vector3 fromPosition;
  };
  const Pose* PoseOf(const ControllerDefinition& definition, int state);

  const PoseLibrary* library_ = nullptr;
  Ref<Animator> animator_;
  // The pose of each state of the definition in use, found once rather than by name every frame.
  const ControllerDefinition* posesFor_ = nullptr;
  std::vector<const Pose*> statePoses_;
  std::vector<Bone> parts_;
  bool bound_ = false;
  uint64_t seenEntries_ = 0;
  float fadeLength_ = 0.0f;
  float fadeTime_ = 0.0f;
  int lastState_ = -2;
  float lastTime_ = -1.0f;
  float lastWeight_ = 0.0f;
};

}  // namespace shackle
