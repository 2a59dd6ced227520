// The rope component: tied by the physics service once both ends have bodies; released on demand.
#include "platform/physics/PhysicsRope.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsService.h"

namespace shackle {

SHACKLE_COMPONENT(PhysicsRope)

void PhysicsRope::OnCreate() { GetEngine().Service<PhysicsService>().AddRope(*this); }

void PhysicsRope::OnDestroy() {
  if (link_.service) link_.service->RemoveRope(*this);
}

void PhysicsRope::ReleaseEnd(RopeEnd end) {
  int i = end == RopeEnd::A ? 0 : 1;
  link_.released[i] = true;
  if (link_.id) link_.service->World().ReleaseEnd(link_.id, end);
}

bool PhysicsRope::IsEndAttached(RopeEnd end) const {
  return link_.id && link_.service->World().IsEndAttached(link_.id, end);
}

}  // namespace shackle
