// Collider lifecycle: made in the world when its object first goes live, switched on and off with the
// component and its object, destroyed with the component (a burst wall's box at once).
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsService.h"

namespace shackle {

void Collider::OnCreate() { GetEngine().Service<PhysicsService>().AddCollider(*this); }

void Collider::OnShown() {
  if (link_.id) link_.service->World().SetColliderEnabled(link_.id, true);
}

void Collider::OnHidden() {
  if (link_.id) link_.service->World().SetColliderEnabled(link_.id, false);
}

void Collider::OnDestroy() {
  if (link_.service) link_.service->RemoveCollider(*this);
}

Body* Collider::AttachedBody() const { return link_.service ? link_.service->FindBody(link_.body) : nullptr; }

}  // namespace shackle
