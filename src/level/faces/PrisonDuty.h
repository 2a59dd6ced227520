// What the level hub asks of a prison when the skip-level reward blows every prison open at once. The
// prison role implements it; the hub never includes the prisons' folder, which sits above this one, and
// finds this face on the parents of the objects tagged "Bricks".
#pragma once

#include <vector>

#include "platform/core/Core.h"

namespace shackle {

class SceneObject;

class PrisonDuty {
 public:
  // How long an emptied wall stays in the scene after it was blown out.
  static constexpr double kBlownWallLifetime = 4.0;

  virtual ~PrisonDuty() = default;
  // Already opened, by a weapon, a blast or an earlier blow-out.
  virtual bool IsOpened() const = 0;
  // Its walls: the direct children tagged "Bricks", in order.
  virtual std::vector<SceneObject*> Walls() const = 0;
  // Blows one of its walls out: a `smoke` cloud at the wall shaped to the wall's local scale, every
  // brick loosened into a piece pushed from the prison's centre (the first one asks for the haptic),
  // the prison opened, the wall no longer drawn nor solid at once and removed kBlownWallLifetime later.
  // The wall sound, the hub's haptic and the police alert are the caller's.
  virtual void BlowOutWall(SceneObject& wall, const TemplateRef& smoke) = 0;
};

}  // namespace shackle
