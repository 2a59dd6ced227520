// The rope's two end attachments.
#include "player/Rope.h"

#include "platform/core/Core.h"
#include "platform/render/RenderComponents.h"
#include "player/Bomb.h"
#include "player/Character.h"

namespace shackle {

SHACKLE_COMPONENT(Rope)

namespace {

// The prisoner's shackle piece: his role's Connect, else a child named so, else the prisoner himself.
SceneObject* PrisonerEnd(SceneObject& prisoner) {
  if (const auto* role = prisoner.GetComponent<shackle::Character>(); role && role->Connect) return role->Connect.Get();
  SceneObject* connect = prisoner.FindChild("Connect");
  return connect ? connect : &prisoner;
}

SceneObject* BallEnd(SceneObject& ball) {
  if (const auto* bomb = ball.GetComponent<shackle::Bomb>(); bomb && bomb->Connect) return bomb->Connect.Get();
  return &ball;
}

}  // namespace

// Only the simulated rope is taken here: the ends are tied from the first frame on, once the loadout has
// made every ball and said which one this rope holds.
void Rope::OnCreate() { OR = Object().GetComponent<PhysicsRope>(); }

void Rope::OnStart() { Attach(); }

void Rope::OnPhysicsStep() {
  if (!IsAttached()) Attach();
}

void Rope::OnLateFrame() { PlaceLinks(); }

void Rope::PlaceLinks() {
  if (!OR || !OR->IsTied()) return;
  const std::vector<Vector3>& points = OR->Points();
  if (points.size() < 2) return;
  Engine& engine = GetEngine();
  while (links_.size() < points.size() - 1) {
    SceneObject& link = engine.CreateObject("Link", &Object());
    auto& mesh = link.AddComponent<MeshRenderer>();
    mesh.SetMesh(PrimitiveMesh::Cylinder);
    mesh.SetColor(LinkColor);
    links_.emplace_back(link);
  }
  const float thickness = OR->Thickness;
  for (size_t i = 0; i + 1 < points.size() && i < links_.size(); ++i) {
    SceneObject* link = links_[i].Get();
    if (!link) continue;
    const Vector3 from = points[i], to = points[i + 1];
    const Vector3 along = to - from;
    const float length = along.Length();
    link->SetPosition((from + to) * 0.5f);
    if (length > 1e-5f) link->SetRotation(Quaternion::FromToRotation(Vector3::Up(), along / length));
    // The unit cylinder is two units tall: half the piece's length makes it span it.
    if (auto* mesh = link->GetComponent<MeshRenderer>()) mesh->Size = {thickness, length * 0.5f, thickness};
  }
}

void Rope::Attach() {
  Engine& engine = GetEngine();
  if (!OR) OR = Object().GetComponent<PhysicsRope>();
  Character = engine.FindWithTag("Character");
  Bomb.clear();
  for (SceneObject* ball : engine.FindAllWithTag("Bomb"))
    if (ball->GetComponent<shackle::Bomb>()) Bomb.emplace_back(*ball);
  if (!OR) return;
  if (Character && !OPA_Character) {
    OPA_Character = PrisonerEnd(*Character);
    OR->EndA = OPA_Character;
  }
  if (LengthBall >= 0 && LengthBall < int(Bomb.size()) && !OPA_Bomb) {
    OPA_Bomb = BallEnd(*Bomb[LengthBall]);
    OR->EndB = OPA_Bomb;
  }
}

}  // namespace shackle
