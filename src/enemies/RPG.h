// The net shooter's launcher: a tube carried in one of three hand positions of the officer (walking,
// running, shooting) and fired from its muzzle. Each shot is a flying trawl net aimed at the prisoner.
//
//   if (auto* launcher = officer.RPG ? officer.RPG->GetComponent<RPG>() : nullptr)
//     launcher->Shot(prisoner, &officer.Object());
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class RPG : public Component {
 public:
  // ---- Fields, in the order the scene editor lists them ----
  TemplateRef Trawl;           // the net shot (carries Trawl, of the closed kind)
  ObjectRef Point_RPG_Walking; // hand positions of the officer's walk, run and shooting poses
  ObjectRef Point_RPG_Running;
  ObjectRef Point_RPG_Shot;
  ObjectRef Point_Shot;        // the muzzle, where the net leaves

  // Re-attach the launcher under the matching hand position at zero local position and rotation.
  void RPG_Walking() { AttachTo(Point_RPG_Walking); }
  void RPG_Running() { AttachTo(Point_RPG_Running); }
  void RPG_Shot() { AttachTo(Point_RPG_Shot); }
  // Fire one net at `Target` on behalf of the officer `Boss`; the new net, or null without a template.
  SceneObject* Shot(SceneObject* Target, SceneObject* Boss);

  static void Describe(ClassBuilder<RPG>& c);

 private:
  void AttachTo(const ObjectRef& handPosition);
};

}  // namespace shackle
