// The prisoner markers: one per prison for its first listed prisoner, clamped to the screen edges with
// the arrow turned towards the prisoner, hidden while the prisoner is on screen, freed or the level lost.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PropsFixture.h"
#include "enemies/Prison.h"
#include "enemies/Prisonnier.h"
#include "enemies/WayPoint.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Ui.h"

namespace shackle::propstest {
namespace {

// Sets up what a marker needs before a test adds prisons: a hub, a tagged camera at the origin,
// the hub's canvas and the marker component. A test then runs a frame so prisoners register, calls
// ManageWayPoint to make the markers, and steps further frames to move or hide them.
class WayPointScene : public PropsScene {
 protected:
  void SetUp() override {
    PropsScene::SetUp();
    hub = &MakeHub(3);
    SceneObject& cameraObject = Cube("Camera", {0, 0, 0}, nullptr, "MainCamera");
    camera = &cameraObject.AddComponent<Camera>();  // looking along +z
    SceneObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    hub->DefaultCanvas = canvas;

    SceneObject& arrow = engine.CreatePrototype("Marker");
    arrow.AddComponent<RectTransform>().SizeDelta = {80, 120};
    arrow.AddComponent<UiImage>();
    SceneObject& managerObject = engine.CreateObject("Markers");
    // Kept inactive until the template is assigned, so whatever the component does on becoming
    // active already finds DefaultWayPoint filled.
    managerObject.SetActive(false);
    markers = &managerObject.AddComponent<WayPoint>();
    markers->DefaultWayPoint = TemplateRef{ObjectRef(arrow), "Marker"};
    managerObject.SetActive(true);
  }

  SceneObject& Prisoner(SceneObject& prison, Vector3 at) {
    SceneObject& object = Cube("Inmate", at, &prison, "Prisonnier");
    object.AddComponent<Prisonnier>();
    return object;
  }

  SceneObject& Marker(size_t i) const { return markers->IMG_WayPoint.at(i)->Object(); }
  // A marker counts as hidden whether its component is disabled or its object is switched off.
  bool Shown(size_t i) const { return markers->IMG_WayPoint.at(i)->IsActiveAndEnabled(); }

  MainGame* hub = nullptr;
  Camera* camera = nullptr;
  WayPoint* markers = nullptr;
};

// The list starts with an empty reference, so the expected prisoner is the first filled entry, not
// entry 0.
TEST_F(WayPointScene, APrisonRegistersOnlyItsFirstListedPrisoner) {
  SceneObject& prisonObject = Cube("Prison", {0, 0, 20});
  auto& prison = prisonObject.AddComponent<Prison>();
  SceneObject& a = Prisoner(prisonObject, {0, 0, 0});
  SceneObject& b = Prisoner(prisonObject, {1, 0, 0});
  SceneObject& c = Prisoner(prisonObject, {2, 0, 0});
  prison.Prisonnier = {ObjectRef(), ObjectRef(a), ObjectRef(b), ObjectRef(c)};
  SceneObject& emptyPrison = Cube("Prison", {0, 0, 30});
  emptyPrison.AddComponent<Prison>();  // nobody inside: no marker
  // AllPrison is read after this frame but before ManageWayPoint, which shows that registration
  // does not depend on that call.
  engine.Frame(kFrame);
  ASSERT_EQ(WayPoint::Way_Point, markers);
  ASSERT_EQ(markers->AllPrison.size(), 1u);
  EXPECT_EQ(markers->AllPrison[0].Get(), &a);

  markers->ManageWayPoint();
  ASSERT_EQ(markers->IMG_WayPoint.size(), 1u);
  EXPECT_EQ(Marker(0).Parent(), hub->DefaultCanvas.Get());
  EXPECT_EQ(markers->Target[0].Get(), &a);
  EXPECT_TRUE(markers->PlaySignal);
}

TEST_F(WayPointScene, MarkersSitOnTheEdgeFacingThePrisonerAndHideWhileItIsOnScreen) {
  SceneObject& prisonObject = Cube("Prison", {0, 0, 0});
  auto& prison = prisonObject.AddComponent<Prison>();
  SceneObject& prisoner = Prisoner(prisonObject, {0, 0, 10});
  prison.Prisonnier = {ObjectRef(prisoner)};
  engine.Frame(kFrame);
  markers->ManageWayPoint();
  engine.Frame(kFrame);
  engine.Frame(kFrame);  // laid out once

  const float width = float(camera->PixelWidth()), height = float(camera->PixelHeight());
  const UiRect rect = Marker(0).GetComponent<RectTransform>()->PixelRect();  // unrotated here
  // Half sizes are the margins: a marker at the left edge has its centre at x = hx, one at the
  // right edge at width - hx.
  const float hx = rect.width * 0.5f, hy = rect.height * 0.5f;
  ASSERT_GT(hx, 0.0f);
  ASSERT_NE(hx, hy);  // a tall arrow, so mixing up the two half sizes shows

  enum Expect { Hidden, Edge };
  struct Case {
    const char* name;
    Vector3 at;
    Expect expect;
    float angle;
    // Expected marker position; NaN: not checked on that axis (the prisoner's own projection).
    float x, y;
  };
  const float kFree = std::numeric_limits<float>::quiet_NaN();
  // Dividing by a negative depth swaps the sides: 1.5 at depth -10 gives -0.15, left of the
  // middle. The marker belongs on the right, so its expected x comes from the same point mirrored
  // to depth 10.
  const float mirroredX = camera->WorldToScreenPoint({1.5f, 0, 10}).x;
  // Keeps this x clear of both the middle and the right-hand clamp, so neither a centred nor a
  // clamped marker can pass the mirrored case.
  ASSERT_GT(mirroredX, width * 0.5f + hx);
  ASSERT_LT(mirroredX, width - hx);
  // At angle 0 the arrow points down, hence 0 for below, 180 for above and -90 for left. In a
  // corner both axes are clamped, but the horizontal side decides the turn. Behind the camera the
  // marker goes to the bottom edge.
  const Case cases[] = {
      {"on screen", {0, 0, 10}, Hidden, 0, kFree, kFree},
      {"far left", {-100, 0, 10}, Edge, -90, hx, kFree},
      {"far right", {100, 0, 10}, Edge, 90, width - hx, kFree},
      {"far below", {0, -100, 10}, Edge, 0, kFree, hy},
      {"far above", {0, 100, 10}, Edge, 180, kFree, height - hy},
      {"bottom-left corner: left wins", {-100, -100, 10}, Edge, -90, hx, hy},
      {"top-right corner: right wins", {100, 100, 10}, Edge, 90, width - hx, height - hy},
      {"straight behind", {0, 0, -10}, Edge, 0, width * 0.5f, hy},
      {"behind, to the side: mirrored x", {1.5f, 0, -10}, Edge, 0, mirroredX, hy},
  };
  // All rows share one marker, so going from the first row to the second also checks that a hidden
  // marker comes back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prisoner.SetPosition(c.at);
    engine.Frame(kFrame);
    SceneObject& marker = Marker(0);
    if (c.expect == Hidden) {
      EXPECT_FALSE(Shown(0));
      continue;
    }
    EXPECT_TRUE(Shown(0));
    if (!std::isnan(c.x)) {
      EXPECT_NEAR(marker.Position().x, c.x, 0.01f);
    }
    if (!std::isnan(c.y)) {
      EXPECT_NEAR(marker.Position().y, c.y, 0.01f);
    }
    // Compares turned vectors instead of angles, because -90 and 270 are the same rotation.
    EXPECT_TRUE(Near(marker.LocalRotation() * Vector3::Up(), Quaternion::Euler({0, 0, c.angle}) * Vector3::Up(), 1e-3f))
        << "rotation " << marker.LocalEulerAngles().z;
  }
}

TEST_F(WayPointScene, MarkersHideForGoodOnceThePrisonOpensOrTheLevelIsLost) {
  for (bool lose : {false, true}) {
    SCOPED_TRACE(lose ? "level lost" : "prison opened");
    SceneObject& prisonObject = Cube("Prison", {0, 0, 0});
    auto& prison = prisonObject.AddComponent<Prison>();
    SceneObject& prisoner = Prisoner(prisonObject, {-100, 0, 10});  // off screen: marker shown
    prison.Prisonnier = {ObjectRef(prisoner)};
    // Has to come before the frame that registers this round's prisoner; clearing afterwards would
    // drop the new entry too.
    markers->AllPrison.clear();
    hub->Lose = false;
    engine.Frame(kFrame);
    markers->ManageWayPoint();
    RunFor(0.1);
    ASSERT_TRUE(Shown(0));
    if (lose) hub->Lose = true;
    else prison.Open();
    RunFor(0.1);
    EXPECT_FALSE(Shown(0));
    // Still off screen, but on the other side: position alone would call for a marker, so staying
    // hidden shows that the end state holds.
    prisoner.SetPosition({100, 0, 10});
    RunFor(0.1);
    EXPECT_FALSE(Shown(0));
    engine.Destroy(&prisonObject);
    engine.Frame(kFrame);
  }
}

}  // namespace
}  // namespace shackle::propstest
