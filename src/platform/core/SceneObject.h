// A scene object: name, tag, physics layer, active flag, a transform in a parent-child hierarchy, and
// its components. Objects are made and destroyed through the Engine, never by hand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentCast.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace shackle {

class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  Engine& GetEngine() const { return *engine_; }
  ObjectId Id() const { return id_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // Physics layer, 0 to 31.
  int Layer() const { return layer_; }
  void SetLayer(int layer) {
    layer_ = Clamp(layer, 0, 31);
    changedAt_ = NextPlacementStamp();
  }

  // Active flag of this object alone, and whether it and all its parents are active.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  // Shows or hides the object and its children; components are told (OnShown/OnHidden).
  void SetActive(bool active);
  // Part of the live scene (false for templates and objects still being loaded).
  bool IsLive() const { return live_; }
  // Destroy was called; the object goes at the end of the frame (or after its delay).
  bool IsDestroying() const { return destroying_; }
  // Survives scene loads.
  bool IsRunLong() const { return runLong_; }

  // Transform: local placement relative to the parent.
  Vector3 LocalPosition() const { return localPosition_; }
  Quaternion LocalRotation() const { return localRotation_; }
  Vector3 LocalScale() const { return localScale_; }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  // Transform: world placement.
  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  // World scale, ignoring shear from rotated parents.
  Vector3 LossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  const Matrix4& LocalToWorld() const;
  // Grows whenever the object's world placement or layer may have changed: its own transform or layer,
  // a parent's transform, or its parent. Compared with LatestPlacementStamp() read at an earlier time, it
  // tells a server that keeps a copy of the placement whether the copy may be stale, without working the
  // placement out again.
  uint64_t PlacementStamp() const;
  static uint64_t LatestPlacementStamp();
  Matrix4 WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint(local); }
  Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().MultiplyPoint(world); }
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  void SetForward(Vector3 forward) { SetRotation(Quaternion::LookRotation(forward)); }

  void Translate(Vector3 delta, bool worldSpace = false);
  // Turns by Euler degrees about the object's own axes, or about the world axes.
  void Rotate(Vector3 degrees, bool worldSpace = false);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 target, Vector3 up = Vector3::Up());

  // Hierarchy. Children keep their order; re-parenting keeps the world placement unless told not to.
  SceneObject* Parent() const { return parent_; }
  SceneObject& Root();
  int ChildCount() const { return int(children_.size()); }
  SceneObject* Child(int index) const;
  const std::vector<SceneObject*>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
  bool IsChildOf(const SceneObject& ancestor) const;
  // Child by name, or a path of names separated by '/'; inactive children are found too.
  SceneObject* FindChild(std::string_view path) const;

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // The same into a list the caller keeps (cleared first), for work done every frame or in play.
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Removes one component at the end of the frame.
  void RemoveComponent(Component& component);

 private:
  friend class Engine;
  SceneObject(Engine& engine, ObjectId id, std::string name);
  Component& AttachComponent(std::unique_ptr<Component> component, const ComponentClass& cls);
  void MarkTransformChanged();
  void MarkWorldDirty();
  static uint64_t NextPlacementStamp();

  Engine* engine_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool live_ = false;
  bool destroying_ = false;
  bool runLong_ = false;
  double destroyAt_ = 0.0;
  size_t liveIndex_ = SIZE_MAX;  // place in Engine::liveObjects_

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  // The world placement, worked out together when first read after a change.
  mutable Matrix4 localToWorld_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_ = Vector3::One();
  mutable bool worldDirty_ = true;
  uint64_t changedAt_ = 0;  // the placement stamp of this object's own last change

  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> found;
  GetComponents(found);
  return found;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  out.clear();
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (SceneObject* child : children_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  if (!includeInactive && !ActiveInHierarchy()) return found;
  for (T* t : GetComponents<T>()) found.push_back(t);
  for (SceneObject* child : children_)
    for (T* t : child->GetComponentsInChildren<T>(includeInactive)) found.push_back(t);
  return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace shackle
