// The lock-on's warning sign.
#include "enemies/SignRocket.h"

#include "level/MainGame.h"
#include "level/faces/PrisonerDuty.h"

namespace shackle {

// Shows the lock-on in two modes chosen by Remarque: following the prisoner while spinning, or
// holding the x and z of Target while fading. A routine steps the colours alongside OnFrame, and
// the two meet in the alpha, which the routine must not reset once the fade has begun.
SHACKLE_COMPONENT(SignRocket)

void SignRocket::Describe(ClassBuilder<SignRocket>& c) {
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, LengthColor);
  SHACKLE_FIELD(c, Sign);
  SHACKLE_FIELD(c, Scaling);
  SHACKLE_FIELD(c, Remarque);
  SHACKLE_FIELD(c, Target);
  SHACKLE_FIELD(c, ColorSign);
  SHACKLE_FIELD(c, MG);
}

void SignRocket::SetColour(Color colour) {
  for (MeshRenderer* renderer : Object().GetComponentsInChildren<MeshRenderer>(true)) renderer->SetColor(colour);
}

void SignRocket::OnStart() {
  MG = MainGame::Find(GetEngine());
  if (MG) Character = MG->Character;
  if (LengthColor >= 0 && LengthColor < int(ColorSign.size())) SetColour(ColorSign[size_t(LengthColor)]);
  StartRoutine(ReColorSign(kColourStep));
}

Routine SignRocket::ReColorSign(double Timer) {
  co_await Seconds(Timer);
  // The size is cast to int before subtracting, so an empty list gives -1 and the routine just
  // ends. With three colours the index becomes 1 at 1.5 s and 2 at 3 s; the wake at 4.5 s changes
  // nothing and starts no further step.
  if (LengthColor < int(ColorSign.size()) - 1) {
    ++LengthColor;
    Color next = ColorSign[size_t(LengthColor)];
    if (Remarque && Sign) next.a = Sign->Color().a;  // a fired sign keeps fading
    SetColour(next);
    StartRoutine(ReColorSign(kColourStep));
    Scaling = true;
  }
}

void SignRocket::OnFrame() {
  auto* prisoner = Character ? Character->GetComponent<PrisonerDuty>() : nullptr;
  if ((MG && MG->Lose) || (prisoner && (prisoner->HasEscaped() || prisoner->IsHiddenFromPolice()))) {
    GetEngine().Destroy(&Object());
    return;
  }
  SceneObject& self = Object();
  const Vector3 him = Character ? Character->Position() : self.Position();
  if (Remarque) {
    if (Sign) {
      Color faded = Sign->Color();
      // The fade starts from the mark's current alpha, so a full 1.0 is gone in about 1.4 s.
      faded.a = MoveTowards(faded.a, 0.0f, kFadeSpeed * DeltaTime());
      SetColour(faded);
    }
    self.SetPosition({Target.x, him.y, Target.z});
  } else {
    self.SetLocalEulerAngles({0, self.LocalEulerAngles().y + kSpinSpeed * DeltaTime(), 0});
    self.SetPosition(him);
  }
  if (Scaling) self.SetLocalScale(MoveTowards(self.LocalScale(), Vector3::One() * kGrownScale, kGrowSpeed * DeltaTime()));
}

}  // namespace shackle
