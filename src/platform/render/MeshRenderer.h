// A primitive mesh drawn where its object is: the bricks, walls, props and pieces of characters. Its
// colour (with alpha) can change at run time; it is shown and hidden with its object and goes with it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/Core.h"
#include "platform/render/Render.h"
#include "platform/render/RenderService.h"

namespace shackle {

// "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Cone".
const char* PrimitiveMeshName(PrimitiveMesh mesh);
std::optional<PrimitiveMesh> PrimitiveMeshFromName(std::string_view name);

// Meshes are written by name in data files.
template <>
struct FieldCodec<PrimitiveMesh> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "mesh"; }
  static bool Read(const DataNode& n, PrimitiveMesh& v, LoadContext&, std::string& e);
};

class MeshRenderer : public Component {
 public:
  // The local shape of the mesh inside its object: a collider-sized box on an object that carries other
  // things, or one limb of a character. Applied after the object's own transform.
  Vector3 Offset;
  Vector3 Size = Vector3::One();

  PrimitiveMesh Mesh() const { return mesh_; }
  // Changing the mesh of a created renderer gives it a new Handle().
  void SetMesh(PrimitiveMesh mesh);
  // The renderer's own colour (the data's "Color"). Alpha below 1 draws the mesh blended (sorted back to
  // front).
  shackle::Color Color() const { return color_; }
  void SetColor(shackle::Color color);
  // A tint over the own colour, channel by channel: a flash or a fade tints, and white gives the own
  // colour back. Run-time only, white at creation.
  shackle::Color Tint() const { return tint_; }
  void SetTint(shackle::Color tint);
  // What is drawn: the own colour under the tint.
  shackle::Color DrawnColor() const { return color_ * tint_; }
  // The server handle (none before OnCreate and after OnDestroy): the highlight outlines these.
  MeshInstanceId Handle() const { return handle_; }
  // The world matrix drawn: the object's transform, then Offset and Size.
  Matrix4 WorldMatrix() const;

  void OnCreate() override;
  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<MeshRenderer>& c) {
    c.Field("Mesh", &MeshRenderer::mesh_);
    c.Field("Color", &MeshRenderer::color_);
    SHACKLE_FIELD(c, Offset);
    SHACKLE_FIELD(c, Size);
  }

 private:
  friend class RenderService;
  // Called by RenderService each frame while shown; skipped while neither the object's placement (its
  // stamp) nor Offset and Size changed since the last push, as for most of a level's still meshes.
  void PushTransform(RenderServer& server);

  PrimitiveMesh mesh_ = PrimitiveMesh::Cube;
  shackle::Color color_ = shackle::Color::White();
  shackle::Color tint_ = shackle::Color::White();
  // Run-time state, never copied into an instantiated copy (see the copy constructor).
  RenderService* service_ = nullptr;
  MeshInstanceId handle_;
  RenderListSlot listSlot_;
  // What the server's matrix was last worked out from (stamp 0: never, or to be pushed again).
  uint64_t pushedAt_ = 0;
  Vector3 pushedOffset_, pushedSize_;
  // Offset and Size as a matrix, worked out again only when they change (a character's limbs move
  // every frame, their shapes almost never).
  mutable Matrix4 shape_;
  mutable Vector3 shapeOffset_, shapeSize_ = Vector3::One();

 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other)
      : Component(other), Offset(other.Offset), Size(other.Size), mesh_(other.mesh_), color_(other.color_) {}
};

}  // namespace shackle
