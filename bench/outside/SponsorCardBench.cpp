// What a windowed frame pays for the visible ads: an engine frame with the sponsor card view idle, and
// with a card counting down over two inline ads (the view's bookkeeping plus the interface's layout and
// overlay of the card; no GPU).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/outside/OutsideService.h"
#include "platform/render/RenderService.h"

namespace shackle {
namespace {

std::filesystem::path ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "shackle-card-bench-XXXXXX").string();
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::temp_directory_path();
}

void BM_WindowedFrame(benchmark::State& state) {
  const bool withCard = state.range(0) != 0;
  std::filesystem::path folder = ScratchFolder();
  {
    Engine engine;
    engine.Service<RenderService>().SetHeadlessSize(540, 960);
    OutsideService& outside = engine.Service<OutsideService>();
    outside.Configure(folder, true);
    if (withCard) {
      Tq::ADManager& ads = outside.Services().TqAds();
      ads.OpenAd("banner");
      ads.OpenYsAd({{20, 300}, {300, 168}}, "load_msg");
      // An interstitial stays up after its countdown until closed, so every measured frame has a card.
      ads.OpenAd("level_win");
    }
    for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);  // warm up: fonts, first layout
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WindowedFrame)->Arg(0)->Arg(1);

}  // namespace
}  // namespace shackle
