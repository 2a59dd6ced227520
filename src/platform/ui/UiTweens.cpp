// The interface service's tweens: started by MoveLocal, Move, Scale and Fade, steered through their
// handles, and ticked each frame (OnFrame) on the unscaled clock unless a tween asks for game time.
#include <algorithm>

#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/UiService.h"

namespace shackle {

// Keeps a list of running animations and moves each one forward once per frame. Starting one
// appends a record to tweens_ and hands back only its id, so later calls look the record up again
// and do nothing once it is gone. Killing or finishing a tween merely marks it done; OnFrame
// erases marked records after its loop, which keeps the loop's indexes valid while callbacks run.
TweenHandle UiService::AddTween(SceneObject& object, UiTweenKind kind, Vector3 to, float seconds, Ease ease) {
  UiTween t;
  t.id = nextTweenId_++;
  t.target = ObjectRef(&object);
  t.kind = kind;
  t.to = to;
  t.duration = std::max(0.0f, seconds);
  t.ease = ease;
  tweens_.push_back(std::move(t));
  return TweenHandle(this, tweens_.back().id);
}

TweenHandle UiService::MoveLocal(SceneObject& o, Vector3 to, float s, Ease e) { return AddTween(o, UiTweenKind::LocalPosition, to, s, e); }
TweenHandle UiService::Move(SceneObject& o, Vector3 to, float s, Ease e) { return AddTween(o, UiTweenKind::Position, to, s, e); }
TweenHandle UiService::Scale(SceneObject& o, Vector3 to, float s, Ease e) { return AddTween(o, UiTweenKind::Scale, to, s, e); }
// Alpha travels in the x component; ApplyTween ignores y and z for this kind.
TweenHandle UiService::Fade(SceneObject& o, float alpha, float s, Ease e) {
  return AddTween(o, UiTweenKind::Alpha, {alpha, 0, 0}, s, e);
}

// The pointer holds only until tweens_ next grows or is swept, so look it up anew rather than keep
// it.
UiTween* UiService::FindTween(uint64_t id) {
  for (UiTween& t : tweens_)
    if (t.id == id) return &t;
  return nullptr;
}
const UiTween* UiService::FindTween(uint64_t id) const {
  for (const UiTween& t : tweens_)
    if (t.id == id) return &t;
  return nullptr;
}

// A tween still waiting out its delay counts as playing.
bool UiService::IsTweenPlaying(uint64_t id) const {
  const UiTween* t = FindTween(id);
  return t && !t->done && t->target;
}
// The object stays at the last value applied, and the completion callback is dropped unrun.
void UiService::KillTween(uint64_t id) {
  if (UiTween* t = FindTween(id)) t->done = true, t->onComplete = nullptr;
}
void UiService::SetTweenCallback(uint64_t id, std::function<void()> callback) {
  if (UiTween* t = FindTween(id); t && !t->done) t->onComplete = std::move(callback);
}
void UiService::SetTweenGameTime(uint64_t id) {
  if (UiTween* t = FindTween(id)) t->gameTime = true;
}
// On a tween already under way this pauses it: OnFrame counts the delay down before adding to
// elapsed.
void UiService::SetTweenDelay(uint64_t id, float seconds) {
  if (UiTween* t = FindTween(id)) t->delay = std::max(0.0f, seconds);
}
void UiService::KillTweens(SceneObject& object) {
  for (UiTween& t : tweens_)
    if (t.target.Get() == &object) t.done = true, t.onComplete = nullptr;
}
size_t UiService::RunningTweenCount() const {
  size_t n = 0;
  for (const UiTween& t : tweens_) n += !t.done && t.target;
  return n;
}

// The target must be alive, which OnFrame checks first. An image's alpha is read before a text's.
Vector3 UiService::TweenValue(const UiTween& t) const {
  SceneObject* o = t.target.Get();
  switch (t.kind) {
    case UiTweenKind::LocalPosition: return o->LocalPosition();
    case UiTweenKind::Position: return o->Position();
    case UiTweenKind::Scale: return o->LocalScale();
    case UiTweenKind::Alpha:
      if (UiImage* i = o->GetComponent<UiImage>()) return {i->Tint.a, 0, 0};
      if (Text* x = o->GetComponent<Text>()) return {x->Tint.a, 0, 0};
      return {1, 0, 0};
  }
  return {};
}

void UiService::ApplyTween(UiTween& t, Vector3 v) {
  SceneObject* o = t.target.Get();
  switch (t.kind) {
    case UiTweenKind::LocalPosition: o->SetLocalPosition(v); break;
    case UiTweenKind::Position: o->SetPosition(v); break;
    case UiTweenKind::Scale: o->SetLocalScale(v); break;
    case UiTweenKind::Alpha:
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
    UiTween& t = tweens_[i];
    if (t.done) continue;
    if (!t.target) {
      t.done = true;  // the object is gone: dropped without completion
      continue;
    }
    float dt = t.gameTime ? clock.DeltaTime() : clock.unscaledDeltaTime;
    if (t.delay > 0) {
      t.delay -= dt;
      if (t.delay > 0) continue;
      // The frame time left over after the delay goes into the motion: with 0.1 s of delay left
      // and a 0.4 s frame, the tween advances 0.3 s.
      dt = -t.delay;
      t.delay = 0;
    }
    if (!t.started) {
      t.from = TweenValue(t);  // from where the object stands when the tween starts
      t.started = true;
    }
    t.elapsed += dt;
    // A zero duration skips the division and finishes on this tick.
    float k = t.duration > 0 ? Evaluate(t.ease, t.elapsed / t.duration) : 1.0f;
    bool finished = t.duration <= 0 || t.elapsed >= t.duration;
    // The last tick writes the exact target, however far elapsed has overshot.
    ApplyTween(t, finished ? t.to : t.from + (t.to - t.from) * k);
    if (finished) {
      t.done = true;
      // Moved out first, because a tween added by the callback can reallocate tweens_ and destroy
      // the function while it runs.
      std::function<void()> callback = std::move(t.onComplete);
      t.onComplete = nullptr;
      if (callback) callback();  // may add tweens: `t` must not be used after this
    }
  }
  // Survivors keep their order, so of two tweens driving the same property the later one still has
  // the last word.
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const UiTween& t) { return t.done; }), tweens_.end());
}
}  // namespace shackle
