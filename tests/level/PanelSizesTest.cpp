// The hub's result and pause panels at the window sizes a desktop player meets, from the default
// portrait window down to small square and landscape ones: every element of a shown panel stays on
// screen, and every text draws at a legible size inside its own rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HubFixture.h"
#include "platform/render/RenderService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace shackle::hubtest {
namespace {

// Boots the hub once, then at six window sizes shows five panel states one after another and
// measures each. Elements gathers the active tree under a root, and ExpectOnScreenAndLegible
// compares every rectangle in it with the window and every non-empty text with its own rectangle.
// A case switches on its result buttons and its first root, runs two frames, measures, and
// switches that root off so it does not linger into the next case. Rectangles and window sizes are
// in pixels, while text sizes are multiplied by the canvas scale first.
struct WindowSize {
  int w, h;
};

class PanelSizes : public HubTest {
 protected:
  // Every active element under `panel` with a rectangle, the panel included.
  static void Elements(SceneObject& panel, std::vector<SceneObject*>& out) {
    // An inactive element ends the walk, so its whole subtree is left out even where the children
    // are themselves active.
    if (!panel.ActiveSelf()) return;
    if (panel.GetComponent<RectTransform>()) out.push_back(&panel);
    for (SceneObject* child : panel.Children()) Elements(*child, out);
  }

  void ExpectOnScreenAndLegible(const std::vector<SceneObject*>& roots, WindowSize size, const std::string& what) {
    float scale = Hub()->Object().GetComponentInChildren<Canvas>()->Scale();
    std::vector<SceneObject*> elements;
    for (SceneObject* root : roots) Elements(*root, elements);
    // A panel that failed to show would give an empty list, and the loop below would pass without
    // checking anything. A failed ASSERT leaves only this helper, so the test goes on with the
    // next case.
    ASSERT_GT(elements.size(), 3u) << what;
    for (SceneObject* e : elements) {
      std::string at = what + " " + e->Name() + " at " + std::to_string(size.w) + "x" + std::to_string(size.h);
      UiRect r = e->GetComponent<RectTransform>()->PixelRect();
      // Half a pixel of rounding is allowed on every edge: in a 300 wide window a right edge at
      // 300.5 still passes.
      EXPECT_GE(r.x, -0.5f) << at;
      EXPECT_GE(r.y, -0.5f) << at;
      EXPECT_LE(r.x + r.width, size.w + 0.5f) << at;
      EXPECT_LE(r.y + r.height, size.h + 0.5f) << at;
      Text* text = e->GetComponent<Text>();
      if (!text || text->Content.empty()) continue;
      // The shown font size is in canvas units; at a scale of 0.5 a size of 40 counts as 20
      // pixels.
      EXPECT_GE(float(text->ShownFontSize()) * scale, Canvas::kLegibleTextPixels - 0.5f) << at << " " << text->Content;
      EXPECT_LE(text->ShownSize().x * scale, r.width + 0.5f) << at << " " << text->Content;
      EXPECT_LE(text->ShownSize().y * scale, r.height + 0.5f) << at << " " << text->Content;
    }
  }
};

TEST_F(PanelSizes, ResultAndPausePanelsStayOnScreenAndLegibleAtEveryWindowSize) {
  Boot({{"ProgressLevel", 3}});
  if (!engine_->Service<UiService>().Fonts().Loaded()) GTEST_SKIP() << "no interface font";
  MainGame& hub = *Hub();
  ASSERT_GE(hub.AllButtonLevelComplete.size(), 3u);
  SceneObject& buttons = *hub.AllButtonLevelComplete[0]->Parent();
  struct PanelCase {
    const char* what;
    std::vector<SceneObject*> roots;
    std::vector<SceneObject*> shownButtons;
  } panels[] = {
      {"won, plain", {hub.LevelComplete.Get(), &buttons}, {hub.AllButtonLevelComplete[0].Get()}},
      {"won, with the coins offer",
       {hub.LevelComplete.Get(), &buttons},
       {hub.AllButtonLevelComplete[1].Get(), hub.AllButtonLevelComplete[2].Get()}},
      {"lost", {hub.LevelFailed.Get()}, {}},
      {"revive offer", {hub.PanelContinue.Get()}, {}},
      {"paused", {hub.PanelPause.Get()}, {}},
  };
  for (WindowSize size : {WindowSize{540, 960}, WindowSize{1080, 1920}, WindowSize{300, 300}, WindowSize{480, 270},
                          WindowSize{640, 360}, WindowSize{1920, 1080}}) {
    engine_->Service<RenderService>().SetHeadlessSize(size.w, size.h);
    for (PanelCase& p : panels) {
      // Clear all the result buttons first, or the button of the plain win would still be showing
      // in the coins offer case.
      for (ObjectRef& b : hub.AllButtonLevelComplete) b->SetActive(false);
      for (SceneObject* b : p.shownButtons) b->SetActive(true);
      p.roots[0]->SetActive(true);
      Frame();
      Frame();
      ExpectOnScreenAndLegible(p.roots, size, p.what);
      p.roots[0]->SetActive(false);
    }
  }
}

}  // namespace
}  // namespace shackle::hubtest
