// Camera: projection maths matching the renderer's (the markers must land on what is drawn) and the
// per-frame push of lens and post-processing values.
#include "platform/render/Camera.h"

#include <cmath>

namespace shackle {

// Looks the service up on each call and gives null both when the engine has none and when the
// service has no main camera, so callers must check.
Camera* Camera::Main(Engine& engine) {
  RenderService* service = engine.FindService<RenderService>();
  return service ? service->MainCamera() : nullptr;
}

// Until OnCreate has set service_, both sizes fall back to the headless constants, so the
// projection methods still have a target size to work with.
int Camera::PixelWidth() const { return service_ ? service_->TargetWidth() : RenderService::kHeadlessWidth; }
int Camera::PixelHeight() const { return service_ ? service_->TargetHeight() : RenderService::kHeadlessHeight; }
float Camera::Aspect() const { return PixelHeight() > 0 ? float(PixelWidth()) / float(PixelHeight()) : 1.0f; }
// The clamp keeps the half angle between 0.5 and 89.5 degrees, so the tangent stays finite and
// above zero for the divisions in WorldToScreenPoint.
float Camera::TanHalfFov() const { return std::tan(Clamp(FieldOfView, 1.0f, 179.0f) * kDegToRad * 0.5f); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const SceneObject& o = Object();
  Vector3 local = o.Rotation().Inverse() * (world - o.Position());
  // A point on the camera plane has no screen position: divide by a tiny distance instead of zero.
  float z = std::fabs(local.z) > kEpsilon ? local.z : kEpsilon;
  float tanHalf = TanHalfFov();
  float ndcX = local.x / (z * tanHalf * Aspect());
  // With a field of view of 60, tanHalf is about 0.577: a point 10 ahead and 5.77 up gives ndcY 1,
  // the top edge.
  float ndcY = local.y / (z * tanHalf);
  // The z returned is the unadjusted depth, so callers can still tell a point behind the camera,
  // whose x and y come out mirrored.
  return {(ndcX * 0.5f + 0.5f) * float(PixelWidth()), (ndcY * 0.5f + 0.5f) * float(PixelHeight()), local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  float tanHalf = TanHalfFov();
  float ndcX = screen.x / float(PixelWidth()) * 2.0f - 1.0f;
  float ndcY = screen.y / float(PixelHeight()) * 2.0f - 1.0f;
  Vector3 local{ndcX * tanHalf * Aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z};
  return Object().Position() + Object().Rotation() * local;
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  Vector3 origin = Object().Position();
  // Any positive depth would give the same direction; 1 keeps the point off the origin, where
  // there would be nothing to normalize.
  return {origin, (ScreenToWorldPoint({screen.x, screen.y, 1.0f}) - origin).Normalized()};
}

void Camera::Push(RenderServer& server) const {
  server.SetCameraTransform(Object().Position(), Object().Rotation());
  server.SetFieldOfView(FieldOfView);
  server.SetClipPlanes(Near, Far);
  server.SetSaturation(Saturation);
  server.SetDepthOfField(DepthOfField, FocusDistance, FocusRange, MaxBlur);
  server.SetClearColor(Background);
}

// The copy constructor leaves service_ out, so a copied camera has none until this runs.
void Camera::OnCreate() { service_ = &GetEngine().Service<RenderService>(); }
void Camera::OnShown() {
  if (service_) service_->Register(this);
}
void Camera::OnHidden() {
  if (service_) service_->Unregister(this);
}

SHACKLE_COMPONENT(Camera)

}  // namespace shackle
