// A screen of 200 elements (panels, buttons, icons, bars) with 30 texts: the interface's late-frame
// pass (layout, hit targets, overlay building) as it runs once a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/ui/Ui.h"

namespace shackle {
namespace {

// Builds 200 elements under one canvas: ten panels with 19 children each. The engine creates the
// objects and hands back references, so nothing here frees them.
void BuildScreen(Engine& engine) {
  SceneObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  const char* sprites[] = {"button_green", "coin", "star", "power_tornado", "panel", "lock"};
  const char* words[] = {"关卡 12", "加载中. . .", "绿票不足!", "刷新倒计时:  03:12", "暂无视频广告，请稍后重试!", "12500"};
  int texts = 0;
  for (int panel = 0; panel < 10; ++panel) {
    SceneObject& p = engine.CreateObject("Panel" + std::to_string(panel), &canvas);
    auto& rt = p.AddComponent<RectTransform>();
    // The size delta runs from 0 for panel 0 to -360 for panel 9, so the panels differ in size
    // while sharing the same anchors.
    rt.AnchorMin = {0, 0}, rt.AnchorMax = {1, 1}, rt.SizeDelta = {-40.0f * panel, -40.0f * panel};
    p.AddComponent<UiImage>().Sprite = "panel";
    for (int i = 0; i < 19; ++i) {
      SceneObject& e = engine.CreateObject("E" + std::to_string(i), &p);
      auto& r = e.AddComponent<RectTransform>();
      // A grid of five columns by four rows. i / 5 is integer division, so i = 7 falls in column
      // 2, row 1, with its anchor at (0.5, 0.35).
      r.AnchorMin = r.AnchorMax = {float(i % 5) / 5 + 0.1f, float(i / 5) / 4 + 0.1f};
      r.SizeDelta = {160, 90};
      // True for i = 3, 10 and 17, which gives three texts a panel and 30 over the ten panels.
      if (i % 7 == 3 && texts < 30) {
        auto& t = e.AddComponent<Text>();
        t.Content = words[texts % 6];
        t.FontSize = 36;
        ++texts;
      } else {
        auto& image = e.AddComponent<UiImage>();
        image.Sprite = sprites[i % 6];
        if (i % 4 == 0) image.Type = ImageType::Filled, image.Method = FillMethod::Radial360, image.FillAmount = 0.6f;
        // Of the multiples of 3, i = 3 has already become a text, so each panel gets six buttons.
        if (i % 3 == 0) e.AddComponent<Button>();
      }
    }
  }
  // Top up to 30 texts on their own.
  for (; texts < 30; ++texts) {
    SceneObject& e = engine.CreateObject("T" + std::to_string(texts), &canvas);
    e.AddComponent<RectTransform>().SizeDelta = {600, 80};
    e.AddComponent<Text>().Content = words[texts % 6];
  }
}

void BM_InterfacePass200Elements30Texts(benchmark::State& state) {
  Engine engine;
  engine.Service<RenderService>().SetHeadlessSize(1080, 1920);
  engine.Service<Input>();
  UiService& ui = engine.Service<UiService>();
  ui.SetAssetsFolder(std::string(SHACKLE_SOURCE_DIR) + "/assets");
  BuildScreen(engine);
  ui.Update();  // warm: sprites drawn, glyphs rasterised
  for (auto _ : state) {
    // Nothing changes the scene between passes, so this times the steady state, without object
    // creation or first-use work.
    ui.Update();
    benchmark::DoNotOptimize(ui.OverlayVertices().data());
  }
  // Read after the loop, so both counters describe the overlay left by the last pass.
  state.counters["vertices"] = double(ui.OverlayVertices().size());
  state.counters["commands"] = double(ui.OverlayCommands().size());
}
BENCHMARK(BM_InterfacePass200Elements30Texts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shackle
