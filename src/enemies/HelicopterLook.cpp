// Placing the helicopter's beam and circle each frame, and turning its rotor.
#include "enemies/HelicopterLook.h"

#include "platform/render/RenderComponents.h"

namespace shackle {

SHACKLE_COMPONENT(HelicopterLook)

void HelicopterLook::OnLateFrame() {
  if (Rotor) Rotor->Rotate({0, RotorSpeed * DeltaTime(), 0});
  if (!SpotLight) return;
  const Vector3 end = SpotLight->Position();
  const Vector3 ground{end.x, GroundHeight, end.z};
  if (LitCircle) {
    LitCircle->SetPositionAndRotation(ground, Quaternion());
    if (auto* mesh = LitCircle->GetComponent<MeshRenderer>()) mesh->Size = {2 * Radius, 0.005f, 2 * Radius};
  }
  if (Beam && Lamp) {
    // The cone stands on the circle with its apex at the lamp.
    const Vector3 up = Lamp->Position() - ground;
    const float length = up.Length();
    if (length < 1e-3f) return;
    Beam->SetPositionAndRotation(ground, Quaternion::FromToRotation(Vector3::Up(), up / length));
    if (auto* mesh = Beam->GetComponent<MeshRenderer>()) mesh->Size = {2 * Radius, length, 2 * Radius};
  }
}

}  // namespace shackle
