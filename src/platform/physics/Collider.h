// What every collider component shares: the trigger flag, the centre, the link to the physics world.
// A collider belongs to the nearest Body on its object or its parents (a compound shape), or is static
// without one. Its layer is its object's layer, followed when that changes; switched off (the
// component disabled or its object hidden) it no longer blocks or is found.
#pragma once

#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace shackle {

class Body;
class PhysicsService;

class Collider : public Component {
 public:
  bool IsTrigger = false;
  Vector3 Center;  // in the object's own units

  // The shape as the world gets it, in the object's local space before its scale.
  virtual ColliderShape Shape() const = 0;
  // The body this collider is part of, or null when static.
  Body* AttachedBody() const;
  ColliderId Handle() const { return link_.id; }

  void OnCreate() override;
  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;

 protected:
  // True when the shape fields differ from those last pushed; remembers the current ones.
  virtual bool TakeShapeChange() = 0;

  template <class T>
  static void DescribeCommon(ClassBuilder<T>& c) {
    c.Field("IsTrigger", static_cast<bool T::*>(&T::IsTrigger));
    c.Field("Center", static_cast<Vector3 T::*>(&T::Center));
  }

 private:
  friend class PhysicsService;
  struct Link {
    PhysicsService* service = nullptr;
    ColliderId id;
    size_t index = SIZE_MAX;
    BodyId body;              // the body it is attached to, or none
    ObjectRef bodyObject;     // that body's object
    ObjectId parent;          // the object's parent when the attachment was last worked out
    // Last pushed to the world.
    Vector3 position;         // static: the object's pose; on a body's child: the offset from the body
    Quaternion rotation;
    Vector3 scale = Vector3::One();
    int layer = 0;
    bool trigger = false;
    uint64_t syncedAt = 0;    // the placement stamp when the pose was last worked out; 0 for never
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) = delete;
  };
  Link link_;
};

}  // namespace shackle
