// The loading bar, its texts, and the hand-over to the first world scene when it is full.
#include "level/LoadingScreen.h"

#include <cmath>

#include "level/LevelInstances.h"
#include "platform/core/Core.h"
#include "services/TQAudioManager.h"
#include "services/TQManager.h"
#include "services/TqMainView.h"

namespace shackle {

// From OnStart two things run side by side: a routine cycles the loading text, while OnFrame
// advances the bar until its percentage text reads 100% and then calls Finish. Both wait on
// first_, which OnCreate sets, so a duplicate does neither.
SHACKLE_COMPONENT(LoadingScreen)

LoadingScreen* LoadingScreen::Instance(Engine& engine) { return engine.Service<LevelInstances>().loadingScreen.Get(); }

std::string LoadingScreen::LoadingText(int index) {
  static const char* const kTexts[4] = {"加载中", "加载中.", "加载中. .", "加载中. . ."};
  // A negative remainder is lifted into range: -1 gives -1 + 4 = 3, the last text.
  return kTexts[((index % 4) + 4) % 4];
}

std::string LoadingScreen::PercentText(float progress) {
  int whole = static_cast<int>(std::floor(Clamp01(progress) * 100.0f));
  // OnFrame compares this text, so the screen finishes at 99%, about 1.98 s in at 0.5 per second.
  if (whole >= 99) whole = 100;
  return std::to_string(whole) + "%";
}

void LoadingScreen::OnCreate() {
  Engine& engine = GetEngine();
  first_ = LevelInstances::KeepFirst(engine, Object(), engine.Service<LevelInstances>().loadingScreen, this);
}

void LoadingScreen::OnStart() {
  if (!first_) return;
  Loading = true;
  StartRoutine(LoadingTextLoop());
}

Routine LoadingScreen::LoadingTextLoop() {
  for (;;) {
    if (Text* text = Text_Loading.Get()) text->SetText(LoadingText(LengthLoadingText));
    LengthLoadingText = LengthLoadingText >= 3 ? 0 : LengthLoadingText + 1;
    co_await Seconds(kTextInterval);
  }
}

void LoadingScreen::OnFrame() {
  if (!first_ || !Loading) return;
  LengthProgress = MoveTowards(LengthProgress, 1.0f, kFillSpeed * DeltaTime());
  if (UiImage* bar = Progress.Get()) bar->SetFillAmount(LengthProgress);
  std::string percent = PercentText(LengthProgress);
  if (Text* text = Pourcentage.Get()) text->SetText(percent);
  if (percent == "100%") Finish();
}

void LoadingScreen::Finish() {
  Engine& engine = GetEngine();
  LengthProgress = 1.0f;
  if (UiImage* bar = Progress.Get()) bar->SetFillAmount(1.0f);
  if (Text* text = Pourcentage.Get()) text->SetText("100%");
  engine.Destroy(&Object().Root());
  // Keeps OnFrame from finishing twice if it runs again before the object is gone.
  Loading = false;
  TQManager* tq = TQManager::Instance(engine);
  if (tq && engine.FindComponent<TqMainView>()) tq->ShowPushItem(true);
  if (tq) tq->ShowBanner();
  if (TQAudioManager* audio = TQAudioManager::Instance(engine)) audio->PlayMusic("bgm", 0.5f, 1.0f, true, false, 0.0f);
  // Until this is set, MainGame::IntoMain leaves the banner and music alone; later hub starts then
  // request both.
  if (tq) tq->firstIntoMainView = true;
}

}  // namespace shackle
