// A small engine for the visible parts of the outside services: a portrait render target with no
// device, the interface, input and the outside services configured on a scratch data folder.
#pragma once

#include <string>

#include "TestSupport.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/render/RenderService.h"
#include "platform/ui/UiService.h"

namespace shackle::testing_support {

struct OutsideScene {
  static constexpr int kWidth = 540, kHeight = 960;
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit OutsideScene(bool windowed, BrowserLauncher launcher = {}) {
    engine.Service<RenderService>().SetHeadlessSize(kWidth, kHeight);
    ui.SetAssetsFolder(std::string(SHACKLE_SOURCE_DIR) + "/assets");
    outside.Configure(data.Path(), windowed, std::move(launcher));
  }

  // One frame, then the input's edges are cleared as the executable does.
  void Frame() {
    engine.Frame(kFrame);
    input.EndFrame();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // A pointer press and release at a target pixel, one frame each.
  void Click(Vector2 pixels) {
    input.SetPointer(pixels, true);
    Frame();
    input.SetPointer(pixels, false);
    Frame();
  }

  ScratchFolder data;
  Engine engine;
  UiService& ui = engine.Service<UiService>();
  Input& input = engine.Service<Input>();
  OutsideService& outside = engine.Service<OutsideService>();
};

}  // namespace shackle::testing_support
