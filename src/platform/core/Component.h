// The base of every behaviour: one class per scene role, attached to a scene object. The engine calls
// the lifecycle hooks below in the order documented in Engine.h; each hook's default does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Clock.h"
#include "platform/core/Math.h"
#include "platform/core/Refs.h"
#include "platform/core/Routine.h"

namespace shackle {

class ComponentClass;
class Random;

// A contact that began this physics step, as the engine hands it to both objects' components.
// Valid during the call only: keep the object reference, not the event.
struct ContactEvent {
  static constexpr int kMaxPoints = 4;
  ObjectRef other;                      // the object touched
  Component* otherCollider = nullptr;   // its collider
  Component* ownCollider = nullptr;     // which of this object's colliders touched
  std::array<Vector3, kMaxPoints> points{};
  int pointCount = 0;
  Vector3 normal;                       // pointing from the other object towards this one
  Vector3 relativeVelocity;             // this body's velocity minus the other's, at the contact
};

// Another collider entered one of this object's trigger colliders (or this object entered a trigger).
struct TriggerEvent {
  ObjectRef other;
  Component* otherCollider = nullptr;
  Component* ownCollider = nullptr;
};

class Component {
 public:
  Component() = default;
  // Copies made from templates take the fields, never the engine state (owner, id, routines).
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& Object() const { return *object_; }
  Engine& GetEngine() const;
  ComponentId Id() const { return id_; }
  const ComponentClass& Class() const { return *class_; }

  // A disabled component keeps its state but gets no per-frame calls.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy and part of the scene.
  bool IsActiveAndEnabled() const;
  bool IsCreated() const { return created_; }
  bool IsAttached() const { return object_ != nullptr; }

  // Clocks and randomness of the engine this component lives in.
  const Clock& Time() const;
  // Frame time (scaled); the physics step inside OnPhysicsStep.
  float DeltaTime() const;
  Random& Rand() const;

  // Timed routines (see Routine.h). They stop when the component is destroyed.
  void StartRoutine(Routine routine);
  // Calls fn once after `seconds` of game time.
  void After(double seconds, std::function<void()> fn);
  void StopAllRoutines();

  // Delayed calls of an operation registered for this class, by name, after `delay` seconds of game
  // time; several pending calls of one name may coexist. Returns false (and calls nothing) when the
  // class has no such operation.
  bool Invoke(std::string_view operation, double delay);
  bool InvokeRepeating(std::string_view operation, double delay, double interval);
  void CancelInvoke(std::string_view operation);
  void CancelInvoke();
  bool IsInvoking(std::string_view operation) const;

  // Lifecycle hooks, called by the engine.
  // OnCreate: the object is first part of the live scene and active (at creation, or at its first
  // activation when created inactive); before any other hook of this component.
  virtual void OnCreate() {}
  // OnStart: once, just before the first frame this component takes part in.
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  // After every component's OnFrame and the frame's routines.
  virtual void OnLateFrame() {}
  virtual void OnContactBegin(const ContactEvent& contact) {}
  virtual void OnTriggerEnter(const TriggerEvent& trigger) {}
  // The component became active and enabled (after OnCreate) / stopped being so (also before OnDestroy).
  virtual void OnShown() {}
  virtual void OnHidden() {}
  virtual void OnDestroy() {}
  // The run is ending (the player quit, or a headless run reached its end); every object still exists.
  virtual void OnApplicationQuit() {}

 private:
  friend class Engine;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  ComponentId id_;
  const ComponentClass* class_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
  size_t liveIndex_ = SIZE_MAX;  // place in Engine::liveComponents_
};

}  // namespace shackle
