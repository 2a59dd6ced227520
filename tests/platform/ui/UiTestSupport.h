// A small interface scene for tests: an engine with a headless render target of a chosen size, a
// canvas, helpers to add elements and to press the pointer, and a component whose operations write
// down how they were called.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/ui/Ui.h"

namespace shackle::uitest {

// Operations bound to controls in tests; each call appends "Op(argument)" to Calls.
class CallSink : public Component {
 public:
  std::vector<std::string> Calls;
  void Hit() { Calls.push_back("Hit()"); }
  void Other() { Calls.push_back("Other()"); }
  void Count(int n) { Calls.push_back("Count(" + std::to_string(n) + ")"); }
  void Flag(bool on) { Calls.push_back(std::string("Flag(") + (on ? "true" : "false") + ")"); }
  void Name(const std::string& s) { Calls.push_back("Name(" + s + ")"); }
  static void Describe(ClassBuilder<CallSink>& c) {
    SHACKLE_OPERATION(c, Hit);
    SHACKLE_OPERATION(c, Other);
    SHACKLE_OPERATION(c, Count);
    SHACKLE_OPERATION(c, Flag);
    SHACKLE_OPERATION(c, Name);
  }
};

struct UiScene {
  explicit UiScene(int width = 540, int height = 960);
  Engine engine;
  UiService& ui;
  Input& input;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;

  // An element with a rectangle under parent (the canvas by default).
  SceneObject& Element(const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 size,
                       Vector2 position, SceneObject* parent = nullptr);
  // A centred element of a size at a position (reference units from the canvas centre).
  SceneObject& Box(const std::string& name, Vector2 size, Vector2 position, SceneObject* parent = nullptr);
  // One frame of 1/60 s, then the input's frame edges are cleared (as the executable does).
  void Frame();
  // A press and release at a target pixel, one frame each.
  void Click(Vector2 pixels);
  void PointerDown(Vector2 pixels);
  void PointerUp(Vector2 pixels);
  // The pixel centre of an element after the last layout.
  Vector2 CentreOf(const SceneObject& o) const;
};

// Area of the triangles of an overlay index range (pixels squared).
float OverlayArea(const UiService& ui, uint32_t firstIndex, uint32_t indexCount);

}  // namespace shackle::uitest
