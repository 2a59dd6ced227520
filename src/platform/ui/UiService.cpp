// The interface service: layout walk, pointer routing, overlay building, textures and tweens.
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
#include "platform/ui/RectMask.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiImage.h"

namespace shackle {

namespace {

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

// A canvas is drawn when it is shown and its display is the screen; an element when its canvas is.
const Canvas* RootCanvasOf(const SceneObject& o) {
  const Canvas* root = nullptr;
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (const Canvas* c = p->GetComponent<Canvas>()) root = c;
  return root;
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

// ---- Layout ------------------------------------------------------------------------------------------

void UiService::SortedCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (Canvas* c : canvases_)
    if (c->IsDrawn() && !HasCanvasAbove(c->Object())) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->SortOrder != b->SortOrder ? a->SortOrder < b->SortOrder : a->shownOrder_ < b->shownOrder_;
  });
}

void UiService::PlaceCanvas(Canvas& canvas) {
  int w = TargetWidth(), h = TargetHeight();
  float s = canvas.ScaleFor(w, h);
  if (!(s > 0)) s = 1;
  canvas.scale_ = s;
  canvas.width_ = float(w) / s;
  canvas.height_ = float(h) / s;
  SceneObject& o = canvas.Object();
  // The canvas object sits at the target's centre with a scale of target pixels per reference unit,
  // so its elements' world positions are target pixels.
  Vector3 parentScale = o.Parent() ? o.Parent()->LossyScale() : Vector3::One();
  Vector3 wantScale{s / (parentScale.x != 0 ? parentScale.x : 1), s / (parentScale.y != 0 ? parentScale.y : 1), 1};
  Vector3 wantPos{float(w) * 0.5f, float(h) * 0.5f, 0};
  if (!Near(o.Position(), wantPos, 1e-4f)) o.SetPosition(wantPos);
  if (!Near(o.Rotation(), Quaternion::Identity())) o.SetRotation(Quaternion::Identity());
  if (!Near(o.LocalScale(), wantScale, 1e-6f)) o.SetLocalScale(wantScale);
  if (RectTransform* rt = o.GetComponent<RectTransform>()) {
    rt->rect_ = {-canvas.width_ * 0.5f, -canvas.height_ * 0.5f, canvas.width_, canvas.height_};
    rt->pixelRect_ = {0, 0, float(w), float(h)};
    rt->laidOut_ = true;
  }
}

void UiService::Walk(SceneObject& object, const UiRect& parentRect, bool emit) {
  for (SceneObject* child : object.Children()) {
    if (!child->ActiveSelf() || child->IsDestroying()) continue;
    UiRect rect;
    RectTransform* rt = child->GetComponent<RectTransform>();
    if (rt) {
      rt->Layout(parentRect);
      rect = rt->rect_;
      // Pixel rectangle: the corners through the element's matrix.
      const Matrix4& m = child->LocalToWorld();
      float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
      const Vector2 corners[4] = {{rect.x, rect.y},
                                  {rect.x + rect.width, rect.y},
                                  {rect.x, rect.y + rect.height},
                                  {rect.x + rect.width, rect.y + rect.height}};
      for (Vector2 c : corners) {
        Vector3 p = m.MultiplyPoint({c.x, c.y, 0});
        minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
      }
      rt->pixelRect_ = {minX, minY, maxX - minX, maxY - minY};
    } else {
      // A plain object groups its children over the same area as its parent.
      Vector3 local = child->LocalPosition();
      rect = {parentRect.x - local.x, parentRect.y - local.y, parentRect.width, parentRect.height};
    }
    Clip outer = clip_;
    if (RectMask* mask = child->GetComponent<RectMask>(); rt && mask && mask->Enabled()) {
      UiRect r = rt->pixelRect_;
      if (clip_.on) {
        float x0 = std::max(r.x, clip_.rect.x), y0 = std::max(r.y, clip_.rect.y);
        float x1 = std::min(r.x + r.width, clip_.rect.x + clip_.rect.width);
        float y1 = std::min(r.y + r.height, clip_.rect.y + clip_.rect.height);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
      }
      clip_ = {true, r};
    }
    if (emit) {
      Emit(*child, rect);
    } else if (rt) {
      bool target = child->GetComponent<Joystick>() || child->GetComponent<Button>() ||
                    child->GetComponent<Toggle>() || child->GetComponent<InputField>();
      if (UiImage* image = child->GetComponent<UiImage>()) target |= image->Enabled() && image->RaycastTarget;
      if (Text* text = child->GetComponent<Text>()) target |= text->Enabled() && text->RaycastTarget;
      if (target) hits_.push_back({child, rect, clip_.on, clip_.rect});
    }
    Walk(*child, rect, emit);
    clip_ = outer;
  }
}

void UiService::Layout() {
  hits_.clear();
  SortedCanvases(canvasScratch_);
  for (Canvas* c : canvasScratch_) {
    PlaceCanvas(*c);
    clip_ = {};
    Walk(c->Object(), {-c->width_ * 0.5f, -c->height_ * 0.5f, c->width_, c->height_}, false);
  }
}

SceneObject* UiService::HitTest(Vector2 pixels) const {
  for (size_t i = hits_.size(); i-- > 0;) {
    SceneObject* o = hits_[i].object;
    if (!o->ActiveInHierarchy()) continue;
    if (hits_[i].clipped && !hits_[i].clip.Contains(pixels)) continue;
    Vector3 local = o->InverseTransformPoint({pixels.x, pixels.y, 0});
    if (hits_[i].rect.Contains({local.x, local.y})) return o;
  }
  return nullptr;
}

Button* UiService::FindButtonBoundTo(std::string_view operation) const {
  Button* found = nullptr;
  uint64_t bestOrder = UINT64_MAX;
  for (Button* b : buttons_) {
    if (!b->Interactable || !b->IsActiveAndEnabled() || !b->BindsOperation(operation)) continue;
    const Canvas* canvas = RootCanvasOf(b->Object());
    if (!canvas || !canvas->IsDrawn()) continue;
    if (canvas->shownOrder_ < bestOrder) found = b, bestOrder = canvas->shownOrder_;
  }
  return found;
}

// ---- Pointer -----------------------------------------------------------------------------------------

void UiService::HandlePointer() {
  Input* input = engine_.FindService<Input>();
  if (!input) return;
  if (InputField* field = FocusedField()) field->ReadKeys(*input);
  Vector2 p = input->PointerPosition();
  // The control that handles a press on `o`: the nearest button, toggle, field or joystick at or above.
  auto controlOf = [](SceneObject* o) -> SceneObject* {
    for (; o; o = o->Parent())
      if (o->GetComponent<Button>() || o->GetComponent<Toggle>() || o->GetComponent<InputField>() ||
          o->GetComponent<Joystick>())
        return o;
    return nullptr;
  };
  if (input->PointerPressed()) {
    SceneObject* control = controlOf(HitTest(p));
    InputField* focused = FocusedField();
    if (focused && (!control || control != &focused->Object())) focused->EndEdit();
    pressed_ = ObjectRef(control);
    if (control) {
      if (Joystick* j = control->GetComponent<Joystick>(); j && j->IsActiveAndEnabled()) j->BeginDrag(p);
      if (Button* b = control->GetComponent<Button>(); b && b->Interactable) b->held_ = true;
      if (InputField* f = control->GetComponent<InputField>()) f->Focus();
    }
  }
  if (input->PointerReleased()) {
    SceneObject* control = pressed_.Get();
    pressed_ = ObjectRef();
    if (control) {
      if (Joystick* j = control->GetComponent<Joystick>()) j->EndDrag();
      Button* b = control->GetComponent<Button>();
      if (b) b->held_ = false;
      if (controlOf(HitTest(p)) == control) {
        if (b) b->Press();
        else if (Toggle* t = control->GetComponent<Toggle>()) t->Press();
      }
    }
  } else if (!input->PointerHeld() && pressed_) {
    // The press ended without a release edge (focus lost, pointer state reset).
    if (Joystick* j = pressed_->GetComponent<Joystick>()) j->EndDrag();
    if (Button* b = pressed_->GetComponent<Button>()) b->held_ = false;
    pressed_ = ObjectRef();
  }
}

// ---- Overlay -----------------------------------------------------------------------------------------

void UiService::SyncTextures(RenderServer& server) {
  if (textureServer_ != &server) {
    // A new server (the executable handed over its device): every texture is made anew.
    textureServer_ = &server;
    spriteTextures_.clear();
    spriteGeneration_ = -1;
    glyphTexture_ = {};
    glyphGeneration_ = -1;
  }
  SpriteLibrary& sprites = *sprites_;
  if (spriteGeneration_ != sprites.Generation()) {
    for (TextureId t : spriteTextures_) server.DestroyTexture(t);
    spriteTextures_.clear();
    for (int i = 0; i < sprites.PageCount(); ++i)
      spriteTextures_.push_back(server.CreateTexture(SpriteLibrary::kPageSize, SpriteLibrary::kPageSize, sprites.PagePixels(i)));
    spriteGeneration_ = sprites.Generation();
  }
  FontLibrary& font = *fonts_;
  if (glyphGeneration_ != font.Generation() || !glyphTexture_) {
    if (glyphTexture_) server.DestroyTexture(glyphTexture_);
    glyphTexture_ = server.CreateTexture(font.AtlasWidth(), font.AtlasHeight(), font.AtlasPixels());
    glyphGeneration_ = font.Generation();
    font.ClearDirty();
  } else if (font.Dirty()) {
    int top = font.DirtyTop(), rows = font.DirtyBottom() - top;
    size_t begin = size_t(top) * font.AtlasWidth() * 4, count = size_t(rows) * font.AtlasWidth() * 4;
    server.UpdateTexture(glyphTexture_, 0, top, font.AtlasWidth(), rows,
                         std::span<const uint8_t>(font.AtlasPixels().data() + begin, count));
    font.ClearDirty();
  }
}

UiSpriteArea UiService::SpriteArea(const std::string& name, TextureId& texture, float localPerPixel) {
  UiSpriteArea area;
  texture = {};
  if (name.empty()) return area;
  const SpriteFrame* f = sprites_->Find(name);
  if (!f || size_t(f->page) >= spriteTextures_.size()) return area;
  texture = spriteTextures_[size_t(f->page)];
  const float page = float(SpriteLibrary::kPageSize);
  area.u0 = float(f->x) / page, area.v0 = float(f->y) / page;
  area.u1 = float(f->x + f->width) / page, area.v1 = float(f->y + f->height) / page;
  for (int i = 0; i < 4; ++i) {
    // Borders keep their sprite pixels on screen at the canvas's reference scale.
    area.border[i] = float(f->border[i]) * localPerPixel;
    area.uvBorder[i] = float(f->border[i]) / page;
  }
  return area;
}

void UiService::UseTexture(TextureId texture) {
  if (!clip_.on) {
    overlay_.Use(texture);
    return;
  }
  // Whole pixels that cover the clip rectangle's inside.
  int x0 = int(std::lround(clip_.rect.x)), y0 = int(std::lround(clip_.rect.y));
  int x1 = int(std::lround(clip_.rect.x + clip_.rect.width)), y1 = int(std::lround(clip_.rect.y + clip_.rect.height));
  overlay_.Use(texture, true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void UiService::EmitImage(UiImage& image, const UiRect& rect, const Matrix4& toPixels, Color tint) {
  TextureId texture;
  UiSpriteArea area = SpriteArea(image.Sprite, texture, 1.0f);
  UiRect r = rect;
  if (image.PreserveAspect && texture) {
    const SpriteFrame* f = sprites_->Find(image.Sprite);
    float aspect = float(f->width) / float(f->height);
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f, r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f, r.height = h;
    }
  }
  BuildImageShapes(r, area, image.Type, image.Method, image.Origin, image.Clockwise, image.FillAmount, shapes_);
  if (shapes_.points.empty()) return;
  UseTexture(texture);
  overlay_.AddShapes(shapes_, toPixels, Multiply(image.Tint, tint));
}

void UiService::EmitText(Text& text, const UiRect& rect, const Matrix4& toPixels) {
  FontLibrary& font = *fonts_;
  if (!font.Loaded() || text.Content.empty()) {
    text.shownSize_ = text.FontSize, text.shownLines_ = 0, text.shownBlock_ = {};
    return;
  }
  // Glyphs are rasterised at the size they take on screen, so they stay sharp at any canvas scale.
  Vector3 unitX = toPixels.MultiplyVector({1, 0, 0});
  float pixelsPerUnit = std::max(1e-3f, std::sqrt(unitX.x * unitX.x + unitX.y * unitX.y));
  Text::LayoutCache& cache = text.cache_;
  bool same = cache.content == text.Content && cache.boxWidth == rect.width && cache.boxHeight == rect.height &&
              cache.pixelsPerUnit == pixelsPerUnit && cache.fontSize == text.FontSize &&
              cache.alignment == text.Alignment && cache.wrap == text.Wrap && cache.lineSpacing == text.LineSpacing &&
              cache.bestFit == text.BestFit && cache.minSize == text.MinSize && cache.maxSize == text.MaxSize &&
              cache.atlasGeneration == font.Generation();
  if (!same) {
    std::u32string chars = DecodeUtf8(text.Content);
    TextLayoutOptions o;
    o.boxWidth = rect.width * pixelsPerUnit, o.boxHeight = rect.height * pixelsPerUnit;
    o.alignment = text.Alignment;
    o.wrap = text.Wrap;
    o.lineSpacing = text.LineSpacing;
    int size = text.FontSize;
    if (text.BestFit) {
      int minPx = std::max(1, int(std::lround(text.MinSize * pixelsPerUnit)));
      int maxPx = std::max(minPx, int(std::lround(text.MaxSize * pixelsPerUnit)));
      o.pixelSize = BestFitSize(font, chars, o, minPx, maxPx);
      size = int(std::lround(o.pixelSize / pixelsPerUnit));
    } else {
      o.pixelSize = std::max(1, int(std::lround(text.FontSize * pixelsPerUnit)));
    }
    LayoutText(font, chars, o, textScratch_);
    text.shownSize_ = size;
    text.shownLines_ = textScratch_.lines;
    text.shownBlock_ = {textScratch_.width / pixelsPerUnit, textScratch_.height / pixelsPerUnit};
    cache.content = text.Content;
    cache.boxWidth = rect.width, cache.boxHeight = rect.height, cache.pixelsPerUnit = pixelsPerUnit;
    cache.fontSize = text.FontSize, cache.alignment = text.Alignment, cache.wrap = text.Wrap;
    cache.lineSpacing = text.LineSpacing, cache.bestFit = text.BestFit;
    cache.minSize = text.MinSize, cache.maxSize = text.MaxSize;
    cache.atlasGeneration = font.Generation();
    cache.quads.clear();
    float aw = float(font.AtlasWidth()), ah = float(font.AtlasHeight());
    float inv = 1.0f / pixelsPerUnit;
    float left = rect.x, top = rect.y + rect.height;
    for (const PlacedGlyph& g : textScratch_.glyphs) {
      float x0 = left + g.x * inv, y1 = top - g.y * inv;
      float x1 = x0 + float(g.glyph->width) * inv, y0 = y1 - float(g.glyph->height) * inv;
      cache.quads.push_back({x0, y0, x1, y1, float(g.glyph->x) / aw, float(g.glyph->y + g.glyph->height) / ah,
                             float(g.glyph->x + g.glyph->width) / aw, float(g.glyph->y) / ah});
    }
  }
  if (cache.quads.empty()) return;
  UseTexture(glyphTexture_);
  for (const Text::GlyphQuad& q : cache.quads)
    overlay_.AddQuad(toPixels, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, text.Tint);
}

void UiService::EmitSprite(const std::string& sprite, Vector2 centre, float size, Color color) {
  TextureId texture;
  UiSpriteArea area = SpriteArea(sprite, texture, 1.0f);
  UseTexture(texture);
  float h = size * 0.5f;
  overlay_.AddQuad(Matrix4::Identity(), centre.x - h, centre.y - h, centre.x + h, centre.y + h, area.u0, area.v1,
                   area.u1, area.v0, color);
}

void UiService::EmitJoystick(Joystick& joystick) {
  if (joystick.HideWhenIdle && !joystick.IsDragged()) return;
  float s = joystick.PixelScale();
  EmitSprite(joystick.BaseSprite, joystick.BaseCenterPixels(), joystick.BaseSize * s, joystick.Tint);
  EmitSprite(joystick.KnobSprite, joystick.KnobCenterPixels(), joystick.KnobSize * s, joystick.Tint);
}

void UiService::Emit(SceneObject& object, const UiRect& rect) {
  if (!object.GetComponent<RectTransform>()) return;
  const Matrix4& m = object.LocalToWorld();
  if (UiImage* image = object.GetComponent<UiImage>(); image && image->Enabled()) {
    Color tint = Color::White();
    if (Button* b = object.GetComponent<Button>(); b && b->Enabled() && b->PictureImage() == image) tint = b->CurrentTint();
    EmitImage(*image, rect, m, tint);
  }
  if (Text* text = object.GetComponent<Text>(); text && text->Enabled()) EmitText(*text, rect, m);
  if (Joystick* j = object.GetComponent<Joystick>(); j && j->Enabled()) EmitJoystick(*j);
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
    SortedCanvases(canvasScratch_);
    for (Canvas* c : canvasScratch_) {
      PlaceCanvas(*c);
      clip_ = {};
      Walk(c->Object(), {-c->width_ * 0.5f, -c->height_ * 0.5f, c->width_, c->height_}, true);
    }
    if (fonts_->Generation() == generation) break;
  }
  if (!overlay_.commands.empty() && overlay_.commands.back().indexCount == 0) overlay_.commands.pop_back();
  SyncTextures(server);  // rows of glyphs added this frame
  server.SetOverlay(overlay_.vertices, overlay_.indices, overlay_.commands);
}

// ---- Tweens ------------------------------------------------------------------------------------------

TweenHandle UiService::AddTween(SceneObject& object, TweenKind kind, Vector3 to, float seconds, Ease ease) {
  Tween t;
  t.id = nextTweenId_++;
  t.target = ObjectRef(&object);
  t.kind = kind;
  t.to = to;
  t.duration = std::max(0.0f, seconds);
  t.ease = ease;
  tweens_.push_back(std::move(t));
  return TweenHandle(this, tweens_.back().id);
}

TweenHandle UiService::MoveLocal(SceneObject& o, Vector3 to, float s, Ease e) { return AddTween(o, TweenKind::LocalPosition, to, s, e); }
TweenHandle UiService::Move(SceneObject& o, Vector3 to, float s, Ease e) { return AddTween(o, TweenKind::Position, to, s, e); }
TweenHandle UiService::Scale(SceneObject& o, Vector3 to, float s, Ease e) { return AddTween(o, TweenKind::Scale, to, s, e); }
TweenHandle UiService::Fade(SceneObject& o, float alpha, float s, Ease e) {
  return AddTween(o, TweenKind::Alpha, {alpha, 0, 0}, s, e);
}

UiService::Tween* UiService::FindTween(uint64_t id) {
  for (Tween& t : tweens_)
    if (t.id == id) return &t;
  return nullptr;
}
const UiService::Tween* UiService::FindTween(uint64_t id) const {
  for (const Tween& t : tweens_)
    if (t.id == id) return &t;
  return nullptr;
}

bool UiService::IsTweenPlaying(uint64_t id) const {
  const Tween* t = FindTween(id);
  return t && !t->done && t->target;
}
void UiService::KillTween(uint64_t id) {
  if (Tween* t = FindTween(id)) t->done = true, t->onComplete = nullptr;
}
void UiService::SetTweenCallback(uint64_t id, std::function<void()> callback) {
  if (Tween* t = FindTween(id); t && !t->done) t->onComplete = std::move(callback);
}
void UiService::SetTweenGameTime(uint64_t id) {
  if (Tween* t = FindTween(id)) t->gameTime = true;
}
void UiService::SetTweenDelay(uint64_t id, float seconds) {
  if (Tween* t = FindTween(id)) t->delay = std::max(0.0f, seconds);
}
void UiService::KillTweens(SceneObject& object) {
  for (Tween& t : tweens_)
    if (t.target.Get() == &object) t.done = true, t.onComplete = nullptr;
}
size_t UiService::RunningTweenCount() const {
  size_t n = 0;
  for (const Tween& t : tweens_) n += !t.done && t.target;
  return n;
}

Vector3 UiService::TweenValue(const Tween& t) const {
  SceneObject* o = t.target.Get();
  switch (t.kind) {
    case TweenKind::LocalPosition: return o->LocalPosition();
    case TweenKind::Position: return o->Position();
    case TweenKind::Scale: return o->LocalScale();
    case TweenKind::Alpha:
      if (UiImage* i = o->GetComponent<UiImage>()) return {i->Tint.a, 0, 0};
      if (Text* x = o->GetComponent<Text>()) return {x->Tint.a, 0, 0};
      return {1, 0, 0};
  }
  return {};
}

void UiService::ApplyTween(Tween& t, Vector3 v) {
  SceneObject* o = t.target.Get();
  switch (t.kind) {
    case TweenKind::LocalPosition: o->SetLocalPosition(v); break;
    case TweenKind::Position: o->SetPosition(v); break;
    case TweenKind::Scale: o->SetLocalScale(v); break;
    case TweenKind::Alpha:
      if (UiImage* i = o->GetComponent<UiImage>()) i->Tint.a = v.x;
      if (Text* x = o->GetComponent<Text>()) x->Tint.a = v.x;
      break;
  }
}

void UiService::OnFrame() {
  const Clock& clock = engine_.Time();
  // Index loop: a completion callback may start new tweens (appended, first ticked next frame).
  size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween& t = tweens_[i];
    if (t.done) continue;
    if (!t.target) {
      t.done = true;  // the object is gone: dropped without completion
      continue;
    }
    float dt = t.gameTime ? clock.DeltaTime() : clock.unscaledDeltaTime;
    if (t.delay > 0) {
      t.delay -= dt;
      if (t.delay > 0) continue;
      dt = -t.delay;
      t.delay = 0;
    }
    if (!t.started) {
      t.from = TweenValue(t);  // from where the object stands when the tween starts
      t.started = true;
    }
    t.elapsed += dt;
    float k = t.duration > 0 ? Evaluate(t.ease, t.elapsed / t.duration) : 1.0f;
    bool finished = t.duration <= 0 || t.elapsed >= t.duration;
    ApplyTween(t, finished ? t.to : t.from + (t.to - t.from) * k);
    if (finished) {
      t.done = true;
      std::function<void()> callback = std::move(t.onComplete);
      t.onComplete = nullptr;
      if (callback) callback();  // may add tweens: `t` must not be used after this
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.done; }), tweens_.end());
}

}  // namespace shackle
