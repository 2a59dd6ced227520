// A display officer: an officer figure with its animations and no chase logic, dressed like its kind
// and, for most kinds, lighting a cigarette two seconds after it is switched on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/core/Core.h"
#include "platform/render/RenderComponents.h"

namespace shackle {

class MainGame;

class SwitchPolice : public Component {
 public:
  enum class Type : int32_t { Normal = 0, Dive = 1, Swat = 2, Ghost = 3, Helicopter = 4, Trawl = 5, Summons = 6 };

  static constexpr double kSmokingDelay = 2.0;

  std::vector<Ref<MeshRenderer>> Clothes;  // uniform parts recoloured for the diver and the ghost caller
  Ref<Animator> AM;                        // run time
  Ref<MainGame> MG;                        // run time
  Type Types = Type::Normal;

  // Fires the "Smoking" trigger.
  void ShowAnimationPoliceSmoking();

  void OnStart() override;
  void OnShown() override;

  static void Describe(ClassBuilder<SwitchPolice>& c);
};

}  // namespace shackle
