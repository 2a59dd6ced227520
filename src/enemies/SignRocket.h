// The warning sign of a helicopter's lock-on: a spinning target mark under the prisoner that follows
// him, stepping through its colours every 1.5 s and growing as it does. Once the rocket is fired it
// stays where the rocket will land and fades; the blast removes it, and so does the level's end or
// the prisoner's hiding.
#pragma once

#include <vector>

#include "platform/core/Core.h"
#include "platform/render/RenderComponents.h"

namespace shackle {

class MainGame;

class SignRocket : public Component {
 public:
  static constexpr double kColourStep = 1.5;     // seconds per colour
  static constexpr float kSpinSpeed = 200.0f;    // degrees per second
  static constexpr float kFadeSpeed = 0.7f;      // alpha per second once fired
  static constexpr float kGrownScale = 1.5f;
  static constexpr float kGrowSpeed = 2.0f;      // scale per second

  // ---- Fields, in the order the scene editor lists them ----
  ObjectRef Character;        // run time: the prisoner
  int LengthColor = 0;        // index of the current colour in ColorSign
  Ref<MeshRenderer> Sign;     // the mark; every renderer of the sign wears its colour
  bool Scaling = false;       // run time: growing
  bool Remarque = false;      // run time: the rocket is fired; the sign stays at Target and fades
  Vector3 Target;             // set by the rocket
  std::vector<Color> ColorSign;
  Ref<MainGame> MG;

  // The colour step: after `Timer` seconds the next colour, and the next step, until the last colour.
  Routine ReColorSign(double Timer);

  void OnStart() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<SignRocket>& c);

 private:
  void SetColour(Color colour);
};

}  // namespace shackle
