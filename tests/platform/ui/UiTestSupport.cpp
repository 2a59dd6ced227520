// The test interface scene.
#include "UiTestSupport.h"

#include <cmath>

namespace shackle::uitest {

// Builds a headless engine with one canvas and lets tests add elements, feed pointer input and
// step time by fixed frames. Pointer calls set the input first and then run a frame, so their
// effects can be checked as soon as they return. OverlayArea measures what a frame has drawn.
SHACKLE_COMPONENT(CallSink)

UiScene::UiScene(int width, int height)
    : ui(engine.Service<UiService>()), input(engine.Service<Input>()) {
  // The size is set before the canvas is created, so the canvas never exists with another window
  // size.
  engine.Service<RenderService>().SetHeadlessSize(width, height);
  ui.SetAssetsFolder(std::string(SHACKLE_SOURCE_DIR) + "/assets");
  canvasObject = &engine.CreateObject("Canvas");
  canvas = &canvasObject->AddComponent<Canvas>();
}

SceneObject& UiScene::Element(const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                              Vector2 size, Vector2 position, SceneObject* parent) {
  // Without a parent the element goes directly under the canvas.
  SceneObject& o = engine.CreateObject(name, parent ? parent : canvasObject);
  auto& rt = o.AddComponent<RectTransform>();
  rt.AnchorMin = anchorMin, rt.AnchorMax = anchorMax, rt.Pivot = pivot, rt.SizeDelta = size;
  rt.AnchoredPosition = position;
  return o;
}

SceneObject& UiScene::Box(const std::string& name, Vector2 size, Vector2 position, SceneObject* parent) {
  return Element(name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position, parent);
}

void UiScene::Frame() {
  engine.Frame(1.0f / 60.0f);
  // Input is closed after the engine's step, so that step sees what was set before the call.
  input.EndFrame();
}

void UiScene::PointerDown(Vector2 pixels) {
  input.SetPointer(pixels, true);
  Frame();
}
void UiScene::PointerUp(Vector2 pixels) {
  input.SetPointer(pixels, false);
  Frame();
}
// Press and release take a frame each, so a click advances time by two frames.
void UiScene::Click(Vector2 pixels) {
  PointerDown(pixels);
  PointerUp(pixels);
}

Vector2 UiScene::CentreOf(const SceneObject& o) const { return o.GetComponent<RectTransform>()->PixelRect().Center(); }

// Sums half the cross product of each triangle's sides: corners 0,0, 10,0 and 0,10 give 50. The
// absolute value makes winding irrelevant, and overlapping triangles count repeatedly.
float OverlayArea(const UiService& ui, uint32_t firstIndex, uint32_t indexCount) {
  const auto& v = ui.OverlayVertices();
  const auto& idx = ui.OverlayIndices();
  float area = 0;
  // An incomplete last triangle, or a range past the buffer's end, is left out.
  for (uint32_t i = firstIndex; i + 3 <= firstIndex + indexCount && i + 3 <= idx.size(); i += 3) {
    Vector2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

}  // namespace shackle::uitest
