// The progress gift: the filling bar, the video that opens the box, the reveal and burst, collecting or
// dismissing the item, and the hand-over to the boss announcement when the panel closes.
#include "screens/MainGift.h"

#include <cmath>

#include "level/RewardedVideo.h"
#include "level/SavedKeys.h"
#include "level/TimerAds.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/store/SavedProgress.h"
#include "screens/ScreenSound.h"
#include "services/GAEvent.h"

namespace shackle {

// Runs the panel as a one-way sequence held in flags. OnFrame fills the bar until AdvanceBar swaps
// it for the box and its buttons; Open's rewarded callback sets GiftIsOpen, and OnFrame then
// schedules ShowGift once. Ownership is saved at the reveal, so Collect only adds the selection
// and NoThanks gives up nothing else. Both end in Close, which sets closed_ to shut off late
// presses and delayed calls, then destroys the panel.
SHACKLE_COMPONENT(MainGift)

namespace {

// Both tables are indexed by the Group value, so their order must stay clothes, balls, cars.
constexpr const char* kOwnedPrefix[3] = {keys::kAllItemClothes, keys::kAllItemBalls, keys::kAllItemCars};
constexpr const char* kCollected[3] = {keys::kCollectNumberOfClothes, keys::kCollectNumberOfBalls,
                                       keys::kCollectNumberOfCars};
constexpr int kHiddenPieces = 3;  // the closed box's own pieces; the rest are its fragments

void Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

std::string MainGift::ItemKey(int group, const std::string& name) {
  // An unknown group gives an empty key instead of reading past the three prefixes.
  if (group < 0 || group > 2) return {};
  return kOwnedPrefix[group] + name;
}

const std::vector<ObjectRef>& MainGift::Items() const {
  // Any value other than balls or cars falls back to clothes, the same fallback ShowGift applies
  // to its group.
  return GiftGroup == kBalls ? AllBalls : GiftGroup == kCars ? AllCars : AllClothes;
}

void MainGift::FirstShowing() {
  // Set first and never cleared, so hiding and showing the panel again does not repeat the setup
  // or send the offer event twice.
  shown_ = true;
  Engine& engine = GetEngine();
  if (BG && !ListBG.empty())
    if (auto* picture = BG->GetComponent<SpriteRenderer>())
      picture->SetColor(ListBG[size_t(Rand().Range(0, int(ListBG.size())))]);
  RotateObject = {};
  AS = Object().GetComponent<AudioSource>();
  FollowSoundSetting(engine, AS.Get());
  PlayOnce(ClipGift);
  MG = MainGame::Find(engine);
  if (GiftGroup == kClothes || GiftGroup == kBalls) {
    // The close flag is 0 while the gift is up and Close sets it to 1. Cars keep no such flag.
    Saved(engine).SetInt(GiftGroup == kClothes ? keys::kCloseGiftClothes : keys::kCloseGiftBalls, 0);
    TimerAds* ads = TimerAds::Instance(engine);
    int level = ads ? ads->LevelID : Saved(engine).GetInt(keys::kProgressLevel);
    GAEvent::Design(engine, GAEvent::UnlockOfferSuggested(
                                GiftGroup == kClothes ? "ProgressionUnlockClothes" : "ProgressionUnlockBall", level));
  }
  HideHubCanvas(true);
}

void MainGift::OnShown() {
  if (!shown_) FirstShowing();
}

void MainGift::PlayOnce(const AudioClipRef& clip) {
  if (AS && clip) AS->PlayOneShot(clip);
}

// The hub's canvas would cover the stage; the gift's own canvas keeps the panel's buttons.
void MainGift::HideHubCanvas(bool hidden) {
  // The canvas is moved to another display rather than deactivated, so the active state of its
  // object is left alone.
  if (SceneObject* hub = GetEngine().FindWithTag("Canvas"))
    if (auto* canvas = hub->GetComponent<Canvas>()) canvas->TargetDisplay = hidden ? 1 : 0;
}

void MainGift::Open() {
  // Once a video has paid out, the reveal has begun or the panel has closed, further presses ask
  // for nothing.
  if (GiftIsOpen || revealStarted_ || closed_) return;
  Engine* engine = &GetEngine();
  WhenRewarded(*this, kOpenVideo, [this, engine] {
    GiftIsOpen = true;
    // OnFrame waits for this flag as well as GiftIsOpen before it starts the reveal.
    if (TimerAds* ads = TimerAds::Instance(*engine)) ads->RewardedVideoAdClosed = true;
  });
}

void MainGift::OnFrame() {
  Engine& engine = GetEngine();
  FollowSoundSetting(engine, AS.Get());
  // Repeated each frame so the hub stays hidden even if something else brings its canvas back. The
  // closed_ test keeps a last frame from undoing what Close restored.
  if (!closed_) HideHubCanvas(true);
  TimerAds* ads = TimerAds::Instance(engine);
  if (GiftIsOpen && !revealStarted_ && ads && ads->RewardedVideoAdClosed) {
    // Latched before the delayed call is queued; without it, each frame of the delay could queue
    // another ShowGift.
    revealStarted_ = true;
    Invoke("ShowGift", kRevealDelay);
    Show(ButtonOpen, false);
    Show(ButtonNoThanksOpen, false);
    // The ad flag is consumed here, so it does not linger for its next reader.
    ads->RewardedVideoAdClosed = false;
  }
  float dt = DeltaTime();
  // Scaling by the frame time keeps the speed independent of frame rate: at 60 frames per second,
  // 20 degrees per second is a third of a degree per frame.
  if (Transparent && Transparent->ActiveInHierarchy()) Transparent->Rotate({0, 0, -kGlowDegrees * dt});
  if (CountProgress) AdvanceBar();
  for (int group = 0; group < 3; ++group) {
    // ShowGift sets the flag of one group. The first set flag turns the item and the loop ends, so
    // it turns once per frame.
    if (!RotateObject[size_t(group)]) continue;
    if (revealed_) revealed_->Rotate({0, kItemDegrees * dt, 0});
    break;
  }
  // The closed box rocks gently until it bursts.
  if (GiftBox && GiftBox->ActiveInHierarchy() && !revealStarted_) {
    wobble_ += dt;
    // The sine swings the box 8 degrees either way, and the factor 6 makes one full swing last
    // about 1.05 seconds.
    GiftBox->SetLocalRotation(Quaternion::Euler({0, 0, 8.0f * std::sin(wobble_ * 6.0f)}));
  }
}

// The fill image must be the second child of GiftProgress; without it nothing here runs, including
// the swap to the box.
void MainGift::AdvanceBar() {
  UiImage* fill = nullptr;
  if (GiftProgress && GiftProgress->Children().size() > 1)
    fill = GiftProgress->Children()[1]->GetComponent<UiImage>();
  if (!fill) return;
  float before = fill->FillAmount;
  fill->SetFillAmount(std::min(1.0f, before + kFillPerSecond * DeltaTime()));
  // The text shows the fill from before this frame's step, cut to a whole number: 0.506 reads as
  // "50 %".
  int percent = int(before * 100.0f);
  if (GiftPercentage) GiftPercentage->SetText(std::to_string(percent) + " " + "%");
  // The swap comes at 99, just under 10 seconds from an empty bar, so it does not depend on the
  // sum of small steps reaching exactly 1.
  if (percent < 99) return;
  Show(GiftProgress, false);
  if (GiftPercentage) GiftPercentage->Object().SetActive(false);
  Show(GiftBox, true);
  Show(ButtonOpen, true);
  Show(ButtonNoThanksOpen, true);
  // Stops OnFrame from calling this again, so the swap happens once.
  CountProgress = false;
  if (AS) AS->Stop();
}

void MainGift::OnLateFrame() {
  if (!Stage) return;
  Camera* camera = Camera::Main(GetEngine());
  if (!camera) return;
  SceneObject& eye = camera->Object();
  // Done in the late pass, so the stage follows where the camera ended up this frame. Copying the
  // rotation keeps the box at the same angle to the viewer.
  Stage->SetPositionAndRotation(eye.Position() + eye.Forward() * StageDistance, eye.Rotation());
}

void MainGift::ShowGift() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  int group = GiftGroup < 0 || GiftGroup > 2 ? kClothes : GiftGroup;
  const std::vector<ObjectRef>& items = Items();
  // Cars resume from a saved position, while clothes and balls are searched from the start of
  // their list.
  int start = group == kCars ? std::max(0, saved.GetInt(keys::kLengthGiftCars)) : 0;
  for (int i = start; i < int(items.size()); ++i) {
    if (!items[size_t(i)]) continue;
    std::string key = ItemKey(group, items[size_t(i)]->Name());
    // The first listed item whose key is still 0 is the gift; empty entries and owned items are
    // passed over.
    if (saved.GetInt(key) != 0) continue;
    revealed_ = items[size_t(i)];
    revealed_->SetActive(true);
    saved.SetInt(key, 1);
    saved.AddInt(kCollected[group], 1);
    if (group == kClothes) LengthGiftClothes = i;
    else if (group == kBalls) LengthGiftBalls = i;
    else saved.SetInt(keys::kLengthGiftCars, i + 1);
    break;
  }
  // With nothing left to give only the dismiss comes up.
  After(kCollectDelay, [this] { ShowCollectButtons(); });
  // Set even when no item was left, which is why Collect tests revealed_ as well.
  RotateObject[size_t(group)] = true;
  if (TextGift && group < int(Text_Gift.size())) TextGift->SetText(Text_Gift[size_t(group)]);
  BurstBox();
  Show(FX_Confetti, true);
  if (FX_Confetti)
    if (auto* confetti = FX_Confetti->GetComponent<ParticleEffect>()) confetti->Play();
  Show(Transparent, true);
  PlayOnce(ClipCadeau);
  PlayOnce(ClipFireWork);
  if (MG) MG->Haptic("Vibrate");
}

void MainGift::ShowCollectButtons() {
  // The delayed call can arrive after the panel has been closed.
  if (closed_) return;
  int group = GiftGroup < 0 || GiftGroup > 2 ? kClothes : GiftGroup;
  if (revealed_ && group < int(AllButtonCollect.size())) Show(AllButtonCollect[size_t(group)], true);
  Show(ButtonNoThanksCollect, true);
}

// The closed box's own pieces vanish and its fragments fly out as real bodies, upward and away from
// its centre, and are gone a few seconds later.
void MainGift::BurstBox() {
  if (!GiftBox || GiftBox->Children().empty()) return;
  Engine& engine = GetEngine();
  SceneObject* pieces = GiftBox->Children()[0];
  // Taken before the pieces are detached, so every fragment is pushed from the same point.
  Vector3 centre = pieces->Position();
  // A copy, because detaching a piece changes the parent's own child list during the loop.
  std::vector<SceneObject*> all = pieces->Children();
  for (size_t i = 0; i < all.size(); ++i) {
    SceneObject* piece = all[i];
    if (i < size_t(kHiddenPieces)) {
      piece->SetActive(false);
      continue;
    }
    piece->SetActive(true);
    piece->SetLocalScale(piece->LocalScale() * 0.5f);
    // Detached so the fragment flies freely and is not destroyed along with the panel.
    piece->SetParent(nullptr);
    if (!piece->GetComponent<BoxCollider>()) piece->AddComponent<BoxCollider>();
    auto& body = piece->GetComponent<Body>() ? *piece->GetComponent<Body>() : piece->AddComponent<Body>();
    body.Mass = 0.2f;
    // An impulse of 2 on a mass of 0.2 adds 10 units per second upward, before the blast is
    // applied.
    body.AddForce(Vector3::Up() * kPieceLift, ForceMode::Impulse);
    body.AddExplosionForce(kPieceBlast, centre, 0.0f);
    engine.Destroy(piece, kPieceLife);
  }
}

void MainGift::Collect(int group) {
  // The clamp only keeps the array index in range; a press for another group has already been
  // refused.
  if (closed_ || group != GiftGroup || !RotateObject[size_t(std::clamp(group, 0, 2))] || !revealed_) return;
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  if (group == kClothes && LengthGiftClothes >= 0 && LengthGiftClothes < int(CollectLength_Clothes.size())) {
    // Translates the list index to a store index: with CollectLength_Clothes {1, 3, 5}, a revealed
    // index 2 selects item 5. An index outside the list leaves the selection alone, but the panel
    // still closes.
    saved.SetInt(keys::kClothes, CollectLength_Clothes[size_t(LengthGiftClothes)]);
    GAEvent::Design(engine, "Clicked:CollectCloth");
  } else if (group == kBalls && LengthGiftBalls >= 0 && LengthGiftBalls < int(CollectLength_Balls.size())) {
    saved.SetInt(keys::kBalls, CollectLength_Balls[size_t(LengthGiftBalls)]);
    GAEvent::Design(engine, "Clicked:CollectBall");
  } else if (group == kCars) {
    saved.SetInt(keys::kCars, saved.GetInt(keys::kLengthGiftCars));
  }
  Close();
}

void MainGift::NoThanks() {
  if (closed_) return;
  // True from the moment the video pays out, so a dismissal during the short delay before the
  // burst already counts as after opening.
  bool opened = GiftIsOpen;
  Close();
  GAEvent::Design(GetEngine(), opened ? "Clicked:No Thanks AfterOpen Gift" : "Clicked:No Thanks BeforeOpen Gift");
}

// The gift is spent however the panel closes: its progress starts again from 0.
void MainGift::Close() {
  // Comes first so that OnFrame, the buttons and the delayed collect step all see the panel as
  // finished.
  closed_ = true;
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  HideHubCanvas(false);
  if (GiftGroup == kClothes) {
    saved.SetInt(keys::kProgressGiftClothes, 0);
    saved.SetInt(keys::kCloseGiftClothes, 1);
  } else if (GiftGroup == kBalls) {
    saved.SetInt(keys::kProgressGiftBalls, 0);
    saved.SetInt(keys::kCloseGiftBalls, 1);
  }
  if (MG) {
    // A waiting gift takes precedence over the boss check. Clearing DoubleGift lets that second
    // gift's own Close reach the boss branch.
    if (MG->DoubleGift) {
      // The other gift waited under this one (two stages in one place would mix their boxes).
      MG->DoubleGift = false;
      const ObjectRef& other = GiftGroup == kClothes ? MG->GiftBalls : MG->GiftClothes;
      if (other) other->SetActive(true);
    } else if (saved.GetInt(keys::kBossFight) == 5) {
      MG->ManageBossFight();
    }
  }
  // Without a PanelGift assigned, the object carrying this component is destroyed instead.
  engine.Destroy(PanelGift ? PanelGift.Get() : &Object());
}

void MainGift::Describe(ClassBuilder<MainGift>& c) {
  SHACKLE_FIELD(c, GiftGroup);
  SHACKLE_FIELD(c, AllClothes);
  SHACKLE_FIELD(c, AllBalls);
  SHACKLE_FIELD(c, AllCars);
  SHACKLE_FIELD(c, CollectLength_Clothes);
  SHACKLE_FIELD(c, CollectLength_Balls);
  SHACKLE_FIELD(c, Text_Gift);
  SHACKLE_FIELD(c, BG);
  SHACKLE_FIELD(c, ListBG);
  SHACKLE_FIELD(c, GiftBox);
  SHACKLE_FIELD(c, GiftProgress);
  SHACKLE_FIELD(c, GiftPercentage);
  SHACKLE_FIELD(c, ButtonOpen);
  SHACKLE_FIELD(c, ButtonNoThanksOpen);
  SHACKLE_FIELD(c, AllButtonCollect);
  SHACKLE_FIELD(c, ButtonNoThanksCollect);
  SHACKLE_FIELD(c, FX_Confetti);
  SHACKLE_FIELD(c, Transparent);
  SHACKLE_FIELD(c, PanelGift);
  SHACKLE_FIELD(c, TextGift);
  SHACKLE_FIELD(c, ClipGift);
  SHACKLE_FIELD(c, ClipCadeau);
  SHACKLE_FIELD(c, ClipFireWork);
  SHACKLE_FIELD(c, CountProgress);
  SHACKLE_FIELD(c, GiftIsOpen);
  SHACKLE_FIELD(c, Stage);
  SHACKLE_FIELD(c, StageDistance);
  SHACKLE_OPERATION(c, Open);
  SHACKLE_OPERATION(c, Collect);
  SHACKLE_OPERATION(c, NoThanks);
  // Not a button: it is registered because OnFrame starts it by name through Invoke.
  SHACKLE_OPERATION(c, ShowGift);
}

}  // namespace shackle
