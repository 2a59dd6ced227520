// The interface's layout walk: canvases placed on the render target in sort order, every element's
// rectangle laid out under its parent, masks clipping what lies below them, and the raycast targets
// collected for the pointer (HitTest) and the scenario runner (FindButtonBoundTo).
#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/UiService.h"

namespace shackle {

namespace {

// A canvas is drawn when it is shown and its display is the screen; an element when its canvas is.
const Canvas* RootCanvasOf(const SceneObject& o) {
  const Canvas* root = nullptr;
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (const Canvas* c = p->GetComponent<Canvas>()) root = c;
  return root;
}

}  // namespace

void UiService::SortedCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (Canvas* c : canvases_)
    if (c->IsDrawn() && !HasCanvasAbove(c->Object())) out.push_back(c);
  // An insertion sort: stable as the order needs, and unlike std::stable_sort it takes no buffer, so a
  // frame's layout allocates nothing (a scene has a handful of canvases).
  auto before = [](const Canvas* a, const Canvas* b) {
    return a->SortOrder != b->SortOrder ? a->SortOrder < b->SortOrder : a->shownOrder_ < b->shownOrder_;
  };
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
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

void UiService::WalkCanvases(bool emit) {
  SortedCanvases(canvasScratch_);
  for (Canvas* c : canvasScratch_) {
    PlaceCanvas(*c);
    clip_ = {};
    textFloorPixels_ = std::max(0, c->MinTextPixels);
    Walk(c->Object(), {-c->width_ * 0.5f, -c->height_ * 0.5f, c->width_, c->height_}, emit);
  }
}

void UiService::Layout() {
  hits_.clear();
  WalkCanvases(false);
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
  return FindButtonBoundTo(operation, OperationArgument{});
}

Button* UiService::FindButtonBoundTo(std::string_view operation, const OperationArgument& argument) const {
  Button* found = nullptr;
  uint64_t bestOrder = UINT64_MAX;
  for (Button* b : buttons_) {
    if (!b->Interactable || !b->IsActiveAndEnabled() || !b->BindsOperation(operation, argument)) continue;
    const Canvas* canvas = RootCanvasOf(b->Object());
    if (!canvas || !canvas->IsDrawn()) continue;
    if (canvas->shownOrder_ < bestOrder) found = b, bestOrder = canvas->shownOrder_;
  }
  return found;
}
namespace {
void CollectShown(const SceneObject& object, const std::string& path, std::vector<UiShownElement>& out) {
  for (const SceneObject* child : object.Children()) {
    if (!child->ActiveSelf() || child->IsDestroying()) continue;
    std::string childPath = path + "/" + child->Name();
    if (child->GetComponent<RectTransform>()) {
      UiShownElement element{childPath, std::nullopt};
      if (const Text* text = child->GetComponent<Text>(); text && text->Enabled()) element.text = text->GetText();
      out.push_back(std::move(element));
    }
    CollectShown(*child, childPath, out);
  }
}
}  // namespace

std::vector<UiShownElement> UiService::ShownElements() const {
  std::vector<Canvas*> canvases;
  SortedCanvases(canvases);
  std::vector<UiShownElement> shown;
  for (const Canvas* c : canvases) CollectShown(c->Object(), c->Object().Name(), shown);
  return shown;
}

}  // namespace shackle
