// The Animator component: an object's controller instance (parameters, current state and its time),
// advanced on the scaled frame clock.
#include <algorithm>

#include "platform/animation/Animation.h"

namespace shackle {

bool Animator::Ready() const {
  // Code often adds the component (which creates it at once) and names the controller after, so the
  // definition follows the field rather than being fixed at creation.
  if ((!resolved_ || resolvedName_ != Controller) && IsAttached()) {
    resolved_ = true;
    resolvedName_ = Controller;
    definition_.reset();
    state_ = -1;
    std::string why = "the Animator names no controller";
    auto found = Controller.empty() ? nullptr : GetEngine().Service<AnimationService>().FindController(Controller, why);
    if (!found) {
      error_ = why;
      return false;
    }
    // A new definition starts with its parameters clear, in its default state.
    definition_ = std::move(found);
    error_.clear();
    bools_.assign(definition_->bools.size(), 0);
    triggers_.assign(definition_->triggers.size(), 0);
    state_ = definition_->defaultState;
    time_ = 0.0f;
    ended_ = false;
    entryFade_ = 0.0f;
    ++entries_;
  }
  return definition_ != nullptr;
}

void Animator::SetController(const std::string& name) {
  if (!name.empty()) Controller = name;
  resolved_ = false;
  Ready();
}

void Animator::UseDefinition(std::shared_ptr<const ControllerDefinition> definition) {
  definition_ = std::move(definition);
  resolved_ = true;
  error_ = definition_ ? "" : "no controller definition";
  Controller = definition_ ? definition_->name : "";
  resolvedName_ = Controller;
  bools_.assign(definition_ ? definition_->bools.size() : 0, 0);
  triggers_.assign(definition_ ? definition_->triggers.size() : 0, 0);
  state_ = definition_ ? definition_->defaultState : -1;
  time_ = 0.0f;
  ended_ = false;
  entryFade_ = 0.0f;
  ++entries_;
}

const ControllerDefinition* Animator::Definition() const { return Ready() ? definition_.get() : nullptr; }

void Animator::SetBool(std::string_view parameter, bool value) {
  if (!Ready()) return;
  int i = definition_->FindBool(parameter);
  if (i >= 0) bools_[size_t(i)] = value;
}

bool Animator::GetBool(std::string_view parameter) const {
  if (!Ready()) return false;
  int i = definition_->FindBool(parameter);
  return i >= 0 && bools_[size_t(i)];
}

void Animator::SetTrigger(std::string_view parameter) {
  if (!Ready()) return;
  int i = definition_->FindTrigger(parameter);
  if (i >= 0) triggers_[size_t(i)] = 1;
}

void Animator::ResetTrigger(std::string_view parameter) {
  if (!Ready()) return;
  int i = definition_->FindTrigger(parameter);
  if (i >= 0) triggers_[size_t(i)] = 0;
}

bool Animator::IsTriggerSet(std::string_view parameter) const {
  if (!Ready()) return false;
  int i = definition_->FindTrigger(parameter);
  return i >= 0 && triggers_[size_t(i)];
}

bool Animator::HasParameter(std::string_view parameter) const {
  return Ready() && (definition_->FindBool(parameter) >= 0 || definition_->FindTrigger(parameter) >= 0);
}

void Animator::Play(std::string_view state) {
  if (!Ready()) return;
  int i = definition_->FindState(state);
  if (i >= 0) Enter(i, 0.0f);
}

const std::string& Animator::CurrentState() const {
  static const std::string kNone;
  return Ready() && state_ >= 0 ? definition_->states[size_t(state_)].name : kNone;
}

bool Animator::IsInState(std::string_view state) const { return Ready() && state_ >= 0 && CurrentState() == state; }

int Animator::StateIndex() const { return Ready() ? state_ : -1; }

float Animator::NormalizedTime() const {
  if (!Ready() || state_ < 0) return 0.0f;
  const AnimatorState& s = definition_->states[size_t(state_)];
  float t = time_ / s.length;
  return s.loop ? t : std::min(t, 1.0f);
}

void Animator::Enter(int state, float fade) {
  state_ = state;
  time_ = 0.0f;
  ended_ = false;
  entryFade_ = fade;
  ++entries_;
}

bool Animator::Holds(const AnimatorTransition& t) const {
  if (t.from == AnimatorTransition::kAnyState) {
    // From any state into the current one would restart it every frame while a bool holds; only a
    // trigger (consumed when it fires) may restart a state.
    if (t.to == state_ && t.triggers.empty()) return false;
  } else if (t.from != state_) {
    return false;
  }
  if (t.atEnd && !ended_) return false;
  for (const auto& [index, value] : t.bools)
    if (bool(bools_[size_t(index)]) != value) return false;
  for (int index : t.triggers)
    if (!triggers_[size_t(index)]) return false;
  return true;
}

bool Animator::TryTransitions() {
  for (const AnimatorTransition& t : definition_->transitions) {
    if (!Holds(t)) continue;
    for (int index : t.triggers) triggers_[size_t(index)] = 0;
    Enter(t.to, t.fade);
    return true;
  }
  return false;
}

void Animator::CallEndOperations(const AnimatorState& state) {
  // A state ends in play (a door's opening, an officer's lying down): with nothing to call, nothing to do.
  if (state.endOperations.empty()) return;
  // Every component of the object whose class has the operation, as a delayed call by name would; the
  // list is taken first because an operation may add or remove components. It is kept from end to end
  // (a nested end, from an operation that advances this controller, takes a list of its own).
  std::vector<Component*> components = std::move(endCallees_);
  Object().GetComponents(components);
  for (const std::string& operation : state.endOperations)
    for (Component* c : components) CallOperation(*c, operation);
  endCallees_ = std::move(components);
}

void Animator::Advance(float seconds) {
  if (!Ready() || state_ < 0 || seconds <= 0.0f) return;
  TryTransitions();
  const AnimatorState& state = definition_->states[size_t(state_)];
  float step = seconds * std::max(Speed, 0.0f) * state.speed;
  time_ += step;
  if (state.loop || ended_ || time_ < state.length) return;
  time_ = state.length;
  ended_ = true;
  uint64_t entries = entries_;
  CallEndOperations(state);
  // An end operation may have moved the controller on (Play, another definition); leave it there.
  if (entries_ == entries && definition_) TryTransitions();
}

void Animator::OnCreate() {
  endCallees_.reserve(kEndCalleeRoom);
  if (!Controller.empty()) Ready();
}

void Animator::OnFrame() { Advance(DeltaTime()); }

SHACKLE_COMPONENT(Animator)

}  // namespace shackle
