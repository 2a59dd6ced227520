// The armoured officer (Boss_Swat): each hit his `Health` absorbs makes him reel for 1.5 s (the hit
// sound at most once a second) and sheds armour, one piece a hit and the last two together at the hit
// before the one that knocks him down. A shed piece falls off as a loose physics piece, which settles
// and vanishes like the debris of a wall.
#include "enemies/Bricks.h"
#include "enemies/Police.h"

#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"

namespace shackle {

// Armour hit sound and reel: what a hit adds while his health absorbs it (after it is counted).
void Police::ManageAnimationHitSwat() {
  const int r = Rand().Range(0, 2);
  SetPose(false, false);
  SetTrigger(r == 0 ? "Hit Swat 1" : "Hit Swat 2");
  StopSearch = true;
  SetSpeed(0.0f);
  Invoke("ResetSwat", kSwatReelSeconds);
}

void Police::ResetSwat() {
  if (DeathPolice) return;  // the reel ended while he lies knocked out
  SetPose(false, true);
  SetSpeed(RunningSpeed);
  StopSearch = false;
}

void Police::DisactiveClip() { ActiveClip = false; }

void Police::ManageSwatAccessories() {
  // The hit before the knocking one takes what is left of the set: the last two pieces.
  const int due = Health == 1 ? 2 : 1;
  for (int i = 0; i < due && !Swat_Props.empty(); ++i) {
    ObjectRef piece = Swat_Props.back();
    Swat_Props.pop_back();
    if (piece) ShedSwatPiece(*piece);
  }
}

void Police::ShedSwatPiece(SceneObject& piece) {
  // Off the figure first, so the new collider belongs to the piece's own body, not the officer's.
  piece.SetParent(nullptr, /*keepWorldPlacement=*/true);
  SetSubtreeLayer(piece, 0);  // the default layer, like any debris: the ball may knock it about
  piece.SetActive(true);
  auto& body = piece.AddComponent<Body>();
  body.Mass = kArmourMass;
  // Heavy plates: they drop and settle by the officer rather than roll off across the yard.
  body.Drag = kArmourDrag;
  body.AngularDrag = kArmourAngularDrag;
  // The pieces are plain primitive meshes posed with the figure, so nothing needs re-skinning: the
  // piece's collider is the hull of its drawn mesh.
  auto& collider = piece.AddComponent<MeshCollider>();
  if (const auto* mesh = piece.GetComponent<MeshRenderer>()) {
    std::vector<Vector3> points = MeshCollider::PrimitivePoints(PrimitiveMeshName(mesh->Mesh()));
    if (points.empty()) points = MeshCollider::PrimitivePoints("Cylinder");  // a capsule's hull, near enough
    for (Vector3& p : points) p = Vector3{p.x * mesh->Size.x, p.y * mesh->Size.y, p.z * mesh->Size.z} + mesh->Offset;
    collider.Points = std::move(points);
  }
  // Then it goes the way of any debris: it settles, sinks into the floor and vanishes, so no plate is
  // left lying where the prisoner has to run.
  piece.AddComponent<Bricks>();
}

}  // namespace shackle
