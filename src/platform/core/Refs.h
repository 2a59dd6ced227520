// Weak references between scene objects and components. A reference reads as absent once its target
// has been destroyed (end of the frame it was destroyed in), so "skip a coin that no longer exists" is a
// null test, never a dangling pointer.
#pragma once

#include "platform/core/Handle.h"

namespace shackle {

class Engine;
class SceneObject;
class Component;

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(SceneObject* object);  // NOLINT: a pointer converts; null gives none
  ObjectRef(SceneObject& object) : ObjectRef(&object) {}

  SceneObject* Get() const;
  SceneObject* operator->() const { return Get(); }
  SceneObject& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId Id() const { return id_; }
  bool operator==(const ObjectRef& o) const { return id_ == o.id_; }
  bool operator==(const SceneObject* o) const { return Get() == o; }

 private:
  friend class Engine;
  Engine* engine_ = nullptr;
  ObjectId id_;
};

// Untyped component reference; Ref<T> adds the type.
class ComponentRefBase {
 public:
  Component* GetBase() const;
  ComponentId Id() const { return id_; }
  explicit operator bool() const { return GetBase() != nullptr; }

 protected:
  friend class Engine;
  Engine* engine_ = nullptr;
  ComponentId id_;
  void Assign(Component* c);
};

template <class T>
class Ref : public ComponentRefBase {
 public:
  Ref() = default;
  Ref(T* component) { Assign(component); }  // NOLINT: a pointer converts; null gives none
  T* Get() const { return static_cast<T*>(GetBase()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* o) const { return Get() == o; }
};

}  // namespace shackle
