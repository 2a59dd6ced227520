// MeshRenderer: one server mesh instance per component, visible exactly while the component is shown.
#include "platform/render/MeshRenderer.h"

namespace shackle {

namespace {
constexpr const char* kMeshNames[kPrimitiveMeshCount] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Cone"};
}

const char* PrimitiveMeshName(PrimitiveMesh mesh) {
  int i = int(mesh);
  return i >= 0 && i < kPrimitiveMeshCount ? kMeshNames[i] : "?";
}

std::optional<PrimitiveMesh> PrimitiveMeshFromName(std::string_view name) {
  for (int i = 0; i < kPrimitiveMeshCount; ++i)
    if (name == kMeshNames[i]) return PrimitiveMesh(i);
  return std::nullopt;
}

bool FieldCodec<PrimitiveMesh>::Read(const DataNode& n, PrimitiveMesh& v, LoadContext&, std::string& e) {
  if (!detail::ExpectKind(n, DataNode::Kind::String, e)) return false;
  if (auto mesh = PrimitiveMeshFromName(n.text)) {
    v = *mesh;
    return true;
  }
  e = "unknown mesh \"" + n.text + "\" (Cube, Sphere, Capsule, Cylinder, Plane or Cone)";
  return false;
}

void MeshRenderer::SetMesh(PrimitiveMesh mesh) {
  if (mesh == mesh_) return;
  mesh_ = mesh;
  if (!service_) return;
  // The server's instances keep their mesh, so a new one takes the old one's place (a highlight picks
  // up the new handle at its next refresh).
  RenderServer& server = service_->Server();
  bool visible = server.IsVisible(handle_);
  server.DestroyMeshInstance(handle_);
  handle_ = server.CreateMeshInstance(mesh_, WorldMatrix());
  pushedAt_ = 0;
  server.SetColor(handle_, DrawnColor());
  server.SetVisible(handle_, visible);
}

void MeshRenderer::SetColor(shackle::Color color) {
  color_ = color;
  if (service_) service_->Server().SetColor(handle_, DrawnColor());
}

void MeshRenderer::SetTint(shackle::Color tint) {
  tint_ = tint;
  if (service_) service_->Server().SetColor(handle_, DrawnColor());
}

Matrix4 MeshRenderer::WorldMatrix() const {
  const Matrix4& world = Object().LocalToWorld();
  // Most renderers fill their object exactly; skip the product for them (a frame of debris is mostly these).
  if (Offset == Vector3::Zero() && Size == Vector3::One()) return world;
  if (!(Offset == shapeOffset_ && Size == shapeSize_)) {
    shape_ = Matrix4::TRS(Offset, Quaternion(), Size);
    shapeOffset_ = Offset;
    shapeSize_ = Size;
  }
  return world * shape_;
}

void MeshRenderer::PushTransform(RenderServer& server) {
  const SceneObject& object = Object();
  if (pushedAt_ != 0 && object.PlacementStamp() <= pushedAt_ && Offset == pushedOffset_ && Size == pushedSize_)
    return;
  server.SetWorldMatrix(handle_, WorldMatrix());
  pushedAt_ = SceneObject::LatestPlacementStamp();
  pushedOffset_ = Offset;
  pushedSize_ = Size;
}

void MeshRenderer::OnCreate() {
  service_ = &GetEngine().Service<RenderService>();
  RenderServer& server = service_->Server();
  handle_ = server.CreateMeshInstance(mesh_, WorldMatrix());
  server.SetColor(handle_, DrawnColor());
  server.SetVisible(handle_, false);  // OnShown follows at once when the object is active
}

void MeshRenderer::OnShown() {
  if (!service_) return;
  pushedAt_ = 0;  // hidden, it missed the pushes: the next one is made whatever the stamps say
  service_->Server().SetWorldMatrix(handle_, WorldMatrix());
  service_->Server().SetVisible(handle_, true);
  service_->Register(this);
}

void MeshRenderer::OnHidden() {
  if (!service_) return;
  service_->Server().SetVisible(handle_, false);
  service_->Unregister(this);
}

void MeshRenderer::OnDestroy() {
  if (!service_) return;
  service_->Unregister(this);
  service_->Server().DestroyMeshInstance(handle_);
  handle_ = {};
  service_ = nullptr;
}

SHACKLE_COMPONENT(MeshRenderer)

}  // namespace shackle
