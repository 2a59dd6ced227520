// Prisoner markers at the screen edges.
#include "enemies/WayPoint.h"

#include "enemies/Prisonnier.h"
#include "level/MainGame.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Ui.h"

namespace shackle {

SHACKLE_COMPONENT(WayPoint)

WayPoint* WayPoint::Way_Point = nullptr;

void WayPoint::Describe(ClassBuilder<WayPoint>& c) {
  SHACKLE_FIELD(c, Canvas_UI);
  SHACKLE_FIELD(c, AllPrison);
  SHACKLE_FIELD(c, Cam);
  SHACKLE_FIELD(c, Target);
  SHACKLE_FIELD(c, Pos);
  SHACKLE_FIELD(c, OffSet);
  SHACKLE_FIELD(c, PlaySignal);
  SHACKLE_FIELD(c, DefaultWayPoint);
  SHACKLE_FIELD(c, IMG_WayPoint);
  SHACKLE_FIELD(c, MG);
  SHACKLE_OPERATION(c, ManageWayPoint);
}

void WayPoint::OnCreate() {
  Way_Point = this;
  MG = MainGame::Find(GetEngine());
}

void WayPoint::OnDestroy() {
  if (Way_Point == this) Way_Point = nullptr;
}

void WayPoint::OnStart() {
  if (Camera* camera = Camera::Main(GetEngine())) Cam = &camera->Object();
  if (!MG) MG = MainGame::Find(GetEngine());
  if (MG) Canvas_UI = MG->DefaultCanvas;
}

void WayPoint::Search(SceneObject* Prison) {
  if (Prison) AllPrison.emplace_back(Prison);
}

void WayPoint::ManageWayPoint() {
  IMG_WayPoint.clear();
  Target.clear();
  for (const ObjectRef& prisoner : AllPrison) {
    SceneObject* marker = GetEngine().Instantiate(DefaultWayPoint, Vector3(), Quaternion(), Canvas_UI.Get());
    IMG_WayPoint.emplace_back(marker ? marker->GetComponent<UiImage>() : nullptr);
    Target.push_back(prisoner);
  }
  PlaySignal = true;
}

void WayPoint::OnFrame() {
  if (!PlaySignal) return;
  if (!Cam)  // a camera made after this manager started (the level hub spawns the rig later)
    if (Camera* main = Camera::Main(GetEngine())) Cam = &main->Object();
  Camera* camera = Cam ? Cam->GetComponent<Camera>() : nullptr;
  if (!camera) return;
  const float screenWidth = float(camera->PixelWidth());
  const float screenHeight = float(camera->PixelHeight());
  const Vector3 cameraPosition = Cam->Position();
  const Vector3 cameraForward = Cam->Forward();
  const bool lost = MG && MG->Lose;

  for (size_t i = 0; i < IMG_WayPoint.size() && i < Target.size(); ++i) {
    UiImage* image = IMG_WayPoint[i].Get();
    if (!image) continue;
    SceneObject& marker = image->Object();
    const SceneObject* prisoner = Target[i].Get();
    const Prisonnier* role = prisoner ? prisoner->GetComponent<Prisonnier>() : nullptr;
    // Hidden means the arrow image is switched off: the marker object stays laid out, so its pixel
    // size is known the moment it must be shown at an edge.
    if (!prisoner || lost || (role && role->OutOfPrison)) {
      if (image->Enabled()) image->SetEnabled(false);
      continue;
    }

    // The arrow's own (unrotated) size in pixels: the axis-aligned pixel box would swap width and
    // height while the arrow points sideways.
    const auto* rect = marker.GetComponent<RectTransform>();
    const Vector3 scale = marker.LossyScale();
    const float hx = rect ? rect->Rect().width * scale.x * 0.5f : 0.0f;
    const float hy = rect ? rect->Rect().height * scale.y * 0.5f : 0.0f;
    const float minX = hx, maxX = screenWidth - hx, minY = hy, maxY = screenHeight - hy;

    const Vector3 at = prisoner->Position();
    const float depth = Dot(at - cameraPosition, cameraForward);
    if (depth > kMinDepth) {
      const Vector3 screen = camera->WorldToScreenPoint(at + OffSet);
      Pos = {screen.x, screen.y};
    } else {
      // Behind the camera the projection flips: mirror the prisoner in z and hold the bottom edge.
      const Vector3 screen = camera->WorldToScreenPoint(Vector3{at.x, at.y, -at.z} + OffSet);
      Pos = {screen.x, hy};
    }
    Pos.x = Clamp(Pos.x, minX, maxX);
    Pos.y = Clamp(Pos.y, minY, maxY);
    marker.SetPosition({Pos.x, Pos.y, marker.Position().z});

    float angle = 0;
    bool onEdge = true;
    if (Pos.x == minX) angle = -90;
    else if (Pos.x == maxX) angle = 90;
    else if (Pos.y == minY) angle = 0;
    else if (Pos.y == maxY) angle = 180;
    else onEdge = false;
    if (onEdge) {
      if (!image->Enabled()) image->SetEnabled(true);
      marker.SetLocalEulerAngles({0, 0, angle});
    } else if (image->Enabled()) {
      image->SetEnabled(false);
    }
  }
}

}  // namespace shackle
