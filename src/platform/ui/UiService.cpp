// The interface service: its libraries, the target size, the registration of canvases, buttons and
// the focused field, and the frame's Update, which runs layout, pointer and overlay in that order
// (UiLayout.cpp, UiPointer.cpp, UiOverlay.cpp; the tweens are in UiTweens.cpp).
#include "platform/ui/UiService.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/InputField.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/UiInternal.h"

namespace shackle {

namespace {

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

UiService::UiService(Engine& engine)
    : engine_(engine), fonts_(std::make_unique<FontLibrary>()), sprites_(std::make_unique<SpriteLibrary>()) {}

// The textures belong to the renderer's server, which the engine frees with its services; they are
// not freed one by one here (the render service may already be gone).
UiService::~UiService() = default;

void UiService::SetAssetsFolder(std::string folder) {
  assetsFolder_ = std::move(folder);
  spritesLoaded_ = false;
}

void UiService::SetSpriteCacheFolder(std::string folder) { sprites_->SetCacheFolder(std::move(folder)); }

FontLibrary& UiService::Fonts() {
  // Without a font texts draw nothing; the library keeps the reason for whoever asks Load again.
  std::string noFont;
  fonts_->Load(noFont);
  return *fonts_;
}

SpriteLibrary& UiService::Sprites() {
  if (!spritesLoaded_) {
    spritesLoaded_ = true;
    std::string folder = assetsFolder_;
    if (folder.empty())
      if (RenderService* render = engine_.FindService<RenderService>()) folder = render->AssetsFolder();
    if (!folder.empty()) {
      std::string error;
      if (!sprites_->LoadFolder(folder + "/sprites", &Fonts(), error)) {
        // One problem a line, each already ending in a newline; the log ends the last one itself.
        if (!error.empty() && error.back() == '\n') error.pop_back();
        Log(LogLevel::kError, "interface sprites: " + error);
      }
    }
  }
  return *sprites_;
}

void UiService::PrepareTextures() {
  Sprites();
  Fonts();
  SyncTextures(engine_.Service<RenderService>().Server());
}

int UiService::TargetWidth() const {
  RenderService* render = engine_.FindService<RenderService>();
  return render ? render->TargetWidth() : RenderService::kHeadlessWidth;
}
int UiService::TargetHeight() const {
  RenderService* render = engine_.FindService<RenderService>();
  return render ? render->TargetHeight() : RenderService::kHeadlessHeight;
}

// ---- Registration ------------------------------------------------------------------------------------

void UiService::Register(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) != canvases_.end()) return;
  canvas->shownOrder_ = ++canvasOrder_;
  canvases_.push_back(canvas);
  // Placed at once, so elements created under it before the next layout land in target pixels.
  if (!HasCanvasAbove(canvas->Object())) PlaceCanvas(*canvas);
}
void UiService::Unregister(Canvas* canvas) { RemoveFrom(canvases_, canvas); }
void UiService::Register(Button* button) {
  if (std::find(buttons_.begin(), buttons_.end(), button) == buttons_.end()) buttons_.push_back(button);
}
void UiService::Unregister(Button* button) { RemoveFrom(buttons_, button); }

void UiService::SetFocus(InputField* field) {
  InputField* old = FocusedField();
  if (old && old != field) old->EndEdit();
  focused_ = ObjectRef(&field->Object());
}
void UiService::ClearFocus(InputField* field) {
  if (FocusedField() == field) focused_ = ObjectRef();
}
InputField* UiService::FocusedField() const {
  SceneObject* o = focused_.Get();
  InputField* f = o ? o->GetComponent<InputField>() : nullptr;
  return f && f->IsFocused() ? f : nullptr;
}

void UiService::OnObjectDestroyed(SceneObject& object) {
  // Components unregister when hidden; this covers a canvas freed while its list entry remains.
  for (Canvas* c : object.GetComponents<Canvas>()) Unregister(c);
  for (Button* b : object.GetComponents<Button>()) Unregister(b);
}

void UiService::Update() {
  Layout();
  HandlePointer();
  RenderServer& server = engine_.Service<RenderService>().Server();
  Sprites();
  Fonts();
  // Layout again (the pointer's operations may have shown, hidden or moved elements) and build. A
  // text may grow the glyph atlas, which makes its texture anew: then the build runs again so every
  // glyph refers to the new texture (the second pass finds every glyph already there).
  for (int pass = 0; pass < 3; ++pass) {
    int generation = fonts_->Generation();
    SyncTextures(server);
    overlay_.Clear();
    WalkCanvases(true);
    if (fonts_->Generation() == generation) break;
  }
  if (!overlay_.commands.empty() && overlay_.commands.back().indexCount == 0) overlay_.commands.pop_back();
  SyncTextures(server);  // rows of glyphs added this frame
  server.SetOverlay(overlay_.vertices, overlay_.indices, overlay_.commands);
  if (overlay_.cover) server.MarkOverlayCover(*overlay_.cover);
}

}  // namespace shackle
