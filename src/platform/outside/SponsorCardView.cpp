// The sponsor card and the inline ad panels: built once in code (the view exists before any assets are
// connected), then kept in step with the presenter and the channel SDK after each frame's game work.
#include "platform/outside/SponsorCardView.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/outside/OutsideService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiService.h"

namespace shackle {

namespace {

// A banner is a strip along the bottom of the screen, in reference units; several stack upwards.
constexpr float kBannerHeight = 160;

SceneObject& Element(Engine& engine, std::string name, SceneObject& parent, Vector2 anchorMin, Vector2 anchorMax,
                     Vector2 pivot, Vector2 size, Vector2 position) {
  SceneObject& o = engine.CreateObject(std::move(name), &parent);
  auto& rt = o.AddComponent<RectTransform>();
  rt.AnchorMin = anchorMin;
  rt.AnchorMax = anchorMax;
  rt.Pivot = pivot;
  rt.SizeDelta = size;
  rt.AnchoredPosition = position;
  return o;
}

SceneObject& Centred(Engine& engine, std::string name, SceneObject& parent, Vector2 size, Vector2 position) {
  return Element(engine, std::move(name), parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position);
}

SceneObject& Stretched(Engine& engine, std::string name, SceneObject& parent, Vector2 anchorMin = {0, 0},
                       Vector2 anchorMax = {1, 1}) {
  return Element(engine, std::move(name), parent, anchorMin, anchorMax, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

UiImage& AddImage(SceneObject& o, Color tint, std::string sprite = {}, bool raycast = false) {
  auto& image = o.AddComponent<UiImage>();
  image.Tint = tint;
  image.Sprite = std::move(sprite);
  // Recipe sprites with a border stretch by their nine slices; a plain rectangle ignores the type.
  image.Type = ImageType::Sliced;
  image.RaycastTarget = raycast;
  return image;
}

Text& AddText(SceneObject& o, std::string_view content, int size, Color tint) {
  auto& text = o.AddComponent<Text>();
  text.Content = std::string(content);
  text.FontSize = size;
  text.Tint = tint;
  text.Alignment = TextAlignment::MiddleCenter;
  return text;
}

// Texts that must fit a panel whose size the game chose (a native ad's frame).
Text& AddFittedText(SceneObject& o, std::string_view content, int maxSize, Color tint) {
  Text& text = AddText(o, content, maxSize, tint);
  text.BestFit = true;
  text.MinSize = 10;
  text.MaxSize = maxSize;
  text.Wrap = false;
  return text;
}

void SetShown(SceneObject* o, bool shown) {
  if (o && o->ActiveSelf() != shown) o->SetActive(shown);
}

}  // namespace

SceneObject& SponsorCardView::Create(Engine& engine) {
  SceneObject& root = engine.CreateObject(std::string(kObjectName));
  root.AddComponent<Canvas>().SortOrder = kSortOrder;
  auto& view = root.AddComponent<SponsorCardView>();

  SceneObject& inlineAds = engine.CreateObject(std::string(kInlineObjectName));
  inlineAds.AddComponent<Canvas>().SortOrder = kInlineSortOrder;
  view.inlineGroup_ = ObjectRef(&inlineAds);
  view.inlineCanvas_ = Ref<Canvas>(inlineAds.GetComponent<Canvas>());

  SceneObject& card = Stretched(engine, "Card", root);
  // The shade takes every press, so the game under the card cannot be played while it is up.
  AddImage(card, kShadeColor, {}, true);
  view.card_ = ObjectRef(&card);

  SceneObject& panel = Centred(engine, "Panel", card, {860, 1100}, {0, 0});
  AddImage(panel, kPanelColor, {}, true);

  SceneObject& header = Element(engine, "Header", panel, {0, 1}, {1, 1}, {0.5f, 1}, {0, 200}, {0, 0});
  AddImage(header, kHeaderColor);
  view.title_ = Ref<Text>(&AddText(Stretched(engine, "Title", header), kTitle, 72, Color::White()));

  view.message_ = Ref<Text>(&AddText(Centred(engine, "Message", panel, {780, 90}, {0, 240}), "", 48, kInkColor));

  SceneObject& badge = Centred(engine, "Countdown", panel, {300, 300}, {0, -70});
  AddImage(badge, kHeaderColor, "ring");
  view.countdownBadge_ = ObjectRef(&badge);
  view.countdown_ = Ref<Text>(&AddText(Stretched(engine, "Seconds", badge), "", 180, kInkColor));

  SceneObject& close = Centred(engine, "Close", panel, {400, 140}, {0, -410});
  UiImage& closeImage = AddImage(close, Color::White(), "button_red", true);
  auto& button = close.AddComponent<Button>();
  button.Picture = Ref<UiImage>(&closeImage);
  button.OnClick.push_back({ObjectRef(&root), std::string(kCloseOperation), {}});
  view.close_ = Ref<Button>(&button);
  AddText(Stretched(engine, "Label", close), kCloseLabel, 60, Color::White());

  card.SetActive(false);
  engine.KeepAcrossScenes(inlineAds);
  engine.KeepAcrossScenes(root);
  return root;
}

void SponsorCardView::OnDestroy() {
  if (SceneObject* inlineAds = inlineGroup_.Get(); inlineAds && !inlineAds->IsDestroying()) GetEngine().Destroy(inlineAds);
}

SponsorCardPresenter* SponsorCardView::Cards() const {
  OutsideService* outside = GetEngine().FindService<OutsideService>();
  // Unconfigured services would be built headless on a scratch folder just to be asked: leave them be.
  return outside && outside->IsConfigured() ? outside->Services().Cards() : nullptr;
}

const std::vector<Tq::InlineAd>* SponsorCardView::InlineAds() const {
  OutsideService* outside = GetEngine().FindService<OutsideService>();
  return outside && outside->IsConfigured() ? &outside->Services().TqAds().InlineAds() : nullptr;
}

void SponsorCardView::CloseCard() {
  if (SponsorCardPresenter* cards = Cards()) cards->Close();
}

bool SponsorCardView::IsCardShown() const {
  SceneObject* card = card_.Get();
  return card && card->ActiveInHierarchy();
}

Button* SponsorCardView::CloseButton() const { return close_.Get(); }
Text* SponsorCardView::TitleText() const { return title_.Get(); }
Text* SponsorCardView::MessageText() const { return message_.Get(); }
Text* SponsorCardView::CountdownText() const { return countdown_.Get(); }

std::string SponsorCardView::PlacementOf(const SceneObject* panel) const {
  for (const InlineSlot& slot : slots_)
    if (panel && slot.panel.Get() == panel) return slot.shown.placement;
  return {};
}

std::vector<SceneObject*> SponsorCardView::InlinePanels() const {
  std::vector<SceneObject*> shown;
  for (const InlineSlot& slot : slots_)
    if (SceneObject* panel = slot.panel.Get(); panel && panel->ActiveSelf()) shown.push_back(panel);
  return shown;
}

void SponsorCardView::OnLateFrame() {
  ShowCard();
  ShowInlineAds();
}

void SponsorCardView::ShowCard() {
  SceneObject* cardObject = card_.Get();
  if (!cardObject) return;
  SponsorCardPresenter* cards = Cards();
  if (!cards || !cards->Card()) {
    SetShown(cardObject, false);
    shownCard_ = 0;
    shownPlacement_.clear();
    return;
  }
  const SponsorCard& card = *cards->Card();
  bool rewarded = card.kind == AdKind::Rewarded;
  if (card.id != shownCard_) {
    shownCard_ = card.id;
    shownSecond_ = -1;
    shownPlacement_ = card.placement;
    if (Text* t = message_.Get()) t->SetText(std::string(rewarded ? kRewardedMessage : kInterstitialMessage));
  }
  // Whole seconds left, rounded up: "3" from the first frame, "1" during the last second. The same
  // tolerance as the presenter's, so the last frame's float shortfall does not show a stray second.
  int second = int(std::ceil(card.secondsLeft - SponsorCardPresenter::kEndTolerance));
  if (second < 0) second = 0;
  if (second != shownSecond_) {
    shownSecond_ = second;
    if (Text* t = countdown_.Get()) t->SetText(second > 0 ? std::to_string(second) : std::string());
    SetShown(countdownBadge_.Get(), second > 0);
  }
  // A rewarded card may be closed at any time (without its reward); an interstitial only once its
  // countdown is over, and its button looks disabled until then.
  if (Button* b = close_.Get()) b->SetInteractable(rewarded || card.closeable);
  SetShown(cardObject, true);
}

SponsorCardView::InlineSlot& SponsorCardView::Slot(size_t index) {
  while (slots_.size() <= index) {
    Engine& engine = GetEngine();
    SceneObject* group = inlineGroup_.Get();
    if (!group) group = &Object();
    SceneObject& panel = Element(engine, "Inline Ad", *group, {0, 0}, {0, 0}, {0, 0},
                                 {100, 100}, {0, 0});
    // The stand-in ad takes no presses: what the game has beneath stays usable.
    AddImage(panel, kPanelColor);
    SceneObject& tag = Element(engine, "Tag", panel, {0, 1}, {0, 1}, {0, 1}, {90, 46}, {0, 0});
    AddImage(tag, kHeaderColor);
    AddText(Stretched(engine, "Label", tag), "广告", 30, Color::White());
    InlineSlot slot;
    slot.panel = ObjectRef(&panel);
    // The sponsor's line alone: the placement is the channel's internal name, not for the player.
    SceneObject& title = Stretched(engine, "Title", panel, {0.05f, 0.05f}, {0.95f, 0.95f});
    slot.title = ObjectRef(&title);
    AddFittedText(title, "", 64, kInkColor);
    slots_.push_back(std::move(slot));
  }
  return slots_[index];
}

void SponsorCardView::Place(InlineSlot& slot, const Tq::InlineAd& ad, int bannerIndex, float scale) {
  SceneObject* panel = slot.panel.Get();
  if (!panel) return;
  RectTransform* rt = panel->GetComponent<RectTransform>();
  if (ad.rect) {
    // The channel SDK's rectangle is in target pixels from the bottom-left corner (what the game's
    // frame reports after its layout); the canvas's bottom-left corner is that origin.
    rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0, 0};
    rt->SizeDelta = {ad.rect->size.x / scale, ad.rect->size.y / scale};
    rt->SetAnchoredPosition({ad.rect->position.x / scale, ad.rect->position.y / scale});
  } else {
    rt->AnchorMin = {0, 0};
    rt->AnchorMax = {1, 0};
    rt->Pivot = {0.5f, 0};
    rt->SizeDelta = {0, kBannerHeight};
    rt->SetAnchoredPosition({0, kBannerHeight * float(bannerIndex)});
  }
  if (SceneObject* o = slot.title.Get())
    o->GetComponent<Text>()->SetText(std::string(ad.rect ? kNativeTitle : kBannerTitle));
  slot.shown = ad;
  slot.scale = scale;
  SetShown(panel, true);
}

void SponsorCardView::ShowInlineAds() {
  const std::vector<Tq::InlineAd>* ads = InlineAds();
  size_t count = ads ? ads->size() : 0;
  float scale = 1;
  if (Canvas* canvas = inlineCanvas_.Get()) {
    UiService& ui = GetEngine().Service<UiService>();
    scale = canvas->ScaleFor(ui.TargetWidth(), ui.TargetHeight());
    if (!(scale > 0)) scale = 1;
  }
  int banners = 0;
  for (size_t i = 0; i < count; ++i) {
    const Tq::InlineAd& ad = (*ads)[i];
    InlineSlot& slot = Slot(i);
    int bannerIndex = ad.rect ? 0 : banners++;
    SceneObject* panel = slot.panel.Get();
    bool same = panel && panel->ActiveSelf() && slot.shown.placement == ad.placement && slot.shown.rect == ad.rect &&
                (!ad.rect || slot.scale == scale);
    // A banner's place depends on the banners before it, which may have closed.
    if (same && !ad.rect) {
      RectTransform* rt = panel->GetComponent<RectTransform>();
      same = rt->AnchoredPosition.y == kBannerHeight * float(bannerIndex);
    }
    if (!same) Place(slot, ad, bannerIndex, scale);
  }
  for (size_t i = count; i < slots_.size(); ++i) SetShown(slots_[i].panel.Get(), false);
}

SHACKLE_COMPONENT(SponsorCardView)

}  // namespace shackle
