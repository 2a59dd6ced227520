// What the player sees of the local ads in windowed play: the sponsor card over the game (title,
// placement, countdown, close button) and the small inline panels where the channel SDK has a banner
// or a native ad open. The view only draws: the countdown and the answer belong to the card presenter,
// the inline list to the channel SDK, and the close button hands its press back to the presenter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Refs.h"
#include "platform/core/Registry.h"
#include "platform/outside/Tq.h"

namespace shackle {

class Button;
class Canvas;
class Engine;
class SponsorCardPresenter;
class Text;

class SponsorCardView : public Component {
 public:
  // Above every game canvas (the channel glue's own canvas included) and the consent dialog, so
  // nothing covers the card but the quit question (1100), which must stay readable over it.
  static constexpr int kSortOrder = 1000;
  // Inline ads sit over the game's screens, as the channel's own views would, but under the consent
  // dialog (800), which must stay readable.
  static constexpr int kInlineSortOrder = 700;
  // The operation the close button is bound to (the scenario runner's "button" finds it by this name).
  static constexpr std::string_view kCloseOperation = "CloseCard";
  // The name of the run-long object; a second view made by a rebuild finds the first by it.
  static constexpr std::string_view kObjectName = "Sponsor Card";
  static constexpr std::string_view kInlineObjectName = "Inline Ads";

  // The card's colours, shared with the tests that look at a screenshot of it.
  static constexpr Color kShadeColor{0, 0, 0, 0.7f};
  static constexpr Color kPanelColor{1.0f, 0.973f, 0.91f, 1};   // warm paper
  static constexpr Color kHeaderColor{1.0f, 0.541f, 0.0f, 1};  // sponsor orange
  static constexpr Color kInkColor{0.18f, 0.12f, 0.07f, 1};     // dark brown text on paper

  // The card's texts.
  static constexpr std::string_view kTitle = "赞助商广告";
  static constexpr std::string_view kRewardedMessage = "看完广告即可领取奖励";
  static constexpr std::string_view kInterstitialMessage = "倒计时结束后可关闭";
  static constexpr std::string_view kCloseLabel = "关闭";
  static constexpr std::string_view kBannerTitle = "赞助商广告";
  static constexpr std::string_view kNativeTitle = "赞助商推荐";

  // Builds the view's object trees in the live scene, the card and the inline ads each on a canvas of
  // their own, and keeps them across scene loads. The inline ads' object goes with the card's.
  static SceneObject& Create(Engine& engine);

  // The close button: the presenter closes a rewarded card early (no reward) or an interstitial whose
  // countdown is over, and refuses an interstitial still counting down.
  void CloseCard();

  // The parts, as the tests and tools look at them.
  SceneObject* CardObject() const { return card_.Get(); }
  bool IsCardShown() const;
  Button* CloseButton() const;
  Text* TitleText() const;
  // The placement the shown card was asked for (empty with none). Only tools and tests read it: a
  // placement is the channel's internal name, never shown to the player.
  const std::string& CardPlacement() const { return shownPlacement_; }
  Text* MessageText() const;
  Text* CountdownText() const;
  // The inline ad panels now shown, in the channel SDK's opening order.
  std::vector<SceneObject*> InlinePanels() const;
  // The placement an inline panel stands for, for tools and tests as above; empty for another object.
  std::string PlacementOf(const SceneObject* panel) const;

  void OnLateFrame() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<SponsorCardView>& c) { c.Operation(std::string(kCloseOperation), &SponsorCardView::CloseCard); }

 private:
  struct InlineSlot {
    ObjectRef panel;
    ObjectRef title;
    Tq::InlineAd shown;
    float scale = 0;  // canvas scale the panel's pixel rectangle was converted with
  };

  SponsorCardPresenter* Cards() const;
  const std::vector<Tq::InlineAd>* InlineAds() const;
  void ShowCard();
  void ShowInlineAds();
  InlineSlot& Slot(size_t index);
  void Place(InlineSlot& slot, const Tq::InlineAd& ad, int bannerIndex, float scale);

  ObjectRef card_;
  ObjectRef inlineGroup_;
  Ref<Button> close_;
  Ref<Text> title_;
  Ref<Text> message_;
  Ref<Text> countdown_;
  ObjectRef countdownBadge_;
  Ref<Canvas> inlineCanvas_;
  std::vector<InlineSlot> slots_;
  // What the card shows now, so texts change only when the card or the second changes.
  uint32_t shownCard_ = 0;
  std::string shownPlacement_;
  int shownSecond_ = -1;
};

}  // namespace shackle
