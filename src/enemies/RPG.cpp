// The launcher's hand positions and its shot.
#include "enemies/RPG.h"

#include "enemies/Trawl.h"

namespace shackle {

// Moves the launcher between hand positions by re-parenting it, and fires by creating a net from
// the template and handing it the target and the shooter. The launcher keeps no reference to the
// net; the caller gets it back.
SHACKLE_COMPONENT(RPG)

void RPG::Describe(ClassBuilder<RPG>& c) {
  SHACKLE_FIELD(c, Trawl);
  SHACKLE_FIELD(c, Point_RPG_Walking);
  SHACKLE_FIELD(c, Point_RPG_Running);
  SHACKLE_FIELD(c, Point_RPG_Shot);
  SHACKLE_FIELD(c, Point_Shot);
  SHACKLE_OPERATION(c, RPG_Walking);
  SHACKLE_OPERATION(c, RPG_Running);
  SHACKLE_OPERATION(c, RPG_Shot);
}

void RPG::AttachTo(const ObjectRef& handPosition) {
  if (!handPosition) return;
  SceneObject& self = Object();
  self.SetParent(handPosition.Get(), /*keepWorldPlacement=*/false);
  self.SetLocalPosition(Vector3::Zero());
  self.SetLocalEulerAngles(Vector3::Zero());
}

SceneObject* RPG::Shot(SceneObject* Target, SceneObject* Boss) {
  // Without a muzzle object the net leaves from the launcher's own position.
  const Vector3 muzzle = Point_Shot ? Point_Shot->Position() : Object().Position();
  SceneObject* net = GetEngine().Instantiate(Trawl, muzzle, Quaternion::Euler({0, 0, 0}));
  if (!net) return nullptr;
  // `class Trawl` is needed because the template field of the same name hides the type inside this
  // class.
  if (auto* trawl = net->GetComponent<class Trawl>()) trawl->Go(Target, Boss);
  return net;
}

}  // namespace shackle
