// Scene objects: the transform hierarchy and component attachment.
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace shackle {

// World placement is worked out on demand: a local setter takes a new stamp and marks the object
// and its descendants dirty, and the next world read rebuilds the cached matrix, rotation and
// scale from the topmost dirty object down. World setters convert their value into the parent's
// space and then go through the local setters, so both kinds of change share one path. SetParent
// changes both ends of a parent-child link together. The engine is told when a live object's
// activity changes and when a component is attached or is to go.
SceneObject::SceneObject(Engine& engine, ObjectId id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::SetTag(std::string tag) {
  tag_ = std::move(tag);
  engine_->ForgetFoundTags();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (live_) engine_->ObjectActivityChanged(*this);
}

namespace {
uint64_t latestPlacementStamp = 0;  // one count for every engine: stamps are only ever compared
}  // namespace

uint64_t SceneObject::NextPlacementStamp() { return ++latestPlacementStamp; }
uint64_t SceneObject::LatestPlacementStamp() { return latestPlacementStamp; }

uint64_t SceneObject::PlacementStamp() const {
  // An ancestor's change counts without being written into its descendants: with an own stamp of 4
  // and a parent's stamp of 9, the result is 9.
  uint64_t stamp = changedAt_;
  for (const SceneObject* o = parent_; o; o = o->parent_) stamp = std::max(stamp, o->changedAt_);
  return stamp;
}

void SceneObject::MarkTransformChanged() {
  changedAt_ = NextPlacementStamp();
  MarkWorldDirty();
}

void SceneObject::MarkWorldDirty() {
  // Reading a world placement cleans the whole chain of parents, so a dirty object only ever has dirty
  // descendants: the walk can stop there.
  if (worldDirty_) return;
  worldDirty_ = true;
  for (SceneObject* c : children_) c->MarkWorldDirty();
}

void SceneObject::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkTransformChanged();
}

void SceneObject::SetLocalRotation(Quaternion q) {
  localRotation_ = q.Normalized();
  MarkTransformChanged();
}

void SceneObject::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkTransformChanged();
}

const Matrix4& SceneObject::LocalToWorld() const {
  // Though the method is const, the first read after a change writes the mutable caches. World
  // scale multiplies axis by axis, so a parent's 2 and a local 3 give 6.
  if (worldDirty_) {
    Matrix4 local = Matrix4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
      localToWorld_ = parent_->LocalToWorld() * local;  // cleans the parent's rotation and scale too
      worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
      worldScale_ = Scale(parent_->worldScale_, localScale_);
    } else {
      localToWorld_ = local;
      worldRotation_ = localRotation_;
      worldScale_ = localScale_;
    }
    worldDirty_ = false;
  }
  return localToWorld_;
}

Vector3 SceneObject::Position() const { return LocalToWorld().Translation(); }

Quaternion SceneObject::Rotation() const {
  LocalToWorld();
  return worldRotation_;
}

Vector3 SceneObject::LossyScale() const {
  LocalToWorld();
  return worldScale_;
}

void SceneObject::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void SceneObject::SetRotation(Quaternion q) {
  SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q);
}

void SceneObject::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

void SceneObject::Translate(Vector3 delta, bool worldSpace) {
  // In local mode only the rotation is applied to delta, not the scale: (0, 0, 1) moves an object
  // of scale 2 by one world unit along its own z axis.
  SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void SceneObject::Rotate(Vector3 degrees, bool worldSpace) {
  Quaternion turn = Quaternion::Euler(degrees);
  // A turn multiplied on the left acts about the world axes, one on the right about the object's
  // own axes.
  if (worldSpace)
    SetRotation(turn * Rotation());
  else
    SetLocalRotation(localRotation_ * turn);
}

void SceneObject::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + turn * (Position() - point));
  SetRotation(turn * Rotation());
}

void SceneObject::LookAt(Vector3 target, Vector3 up) {
  Vector3 forward = target - Position();
  if (forward.LengthSquared() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(forward, up));
}

SceneObject& SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

SceneObject* SceneObject::Child(int index) const {
  return index >= 0 && index < int(children_.size()) ? children_[size_t(index)] : nullptr;
}

int SceneObject::SiblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i] == this) return int(i);
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(siblings.begin() + SiblingIndex());
  // The range is taken after the erase: moving A in [A, B, C] to index 5 clamps to 2 and gives [B,
  // C, A].
  index = Clamp(index, 0, int(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
  if (parent == parent_) return;
  // A cycle would make the walks up the parents run forever. IsChildOf counts an object as its own
  // child, so making an object its own parent is refused here too.
  if (parent && parent->IsChildOf(*this)) {
    LogError("SetParent: \"%s\" cannot become a child of its own descendant \"%s\"", name_.c_str(),
             parent->name_.c_str());
    return;
  }
  assert(!parent || parent->live_ == live_);
  // Activity and world placement must be read before the links change. These reads also leave the
  // object clean, so marking it dirty below does reach its children.
  bool wasActive = ActiveInHierarchy();
  Vector3 worldPosition = Position();
  Quaternion worldRotation = Rotation();
  Vector3 worldScale = LossyScale();

  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(siblings.begin() + SiblingIndex());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);

  if (keepWorldPlacement) {
    Vector3 parentScale = parent_ ? parent_->LossyScale() : Vector3::One();
    // A world scale of 6 under a parent scale of 2 becomes a local 3; where the parent's scale is
    // close to zero, the world value is kept undivided.
    auto divide = [](float a, float b) { return std::fabs(b) > kEpsilon ? a / b : a; };
    localScale_ = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                   divide(worldScale.z, parentScale.z)};
    MarkTransformChanged();
    SetRotation(worldRotation);
    SetPosition(worldPosition);
  } else {
    MarkTransformChanged();
  }
  if (live_ && wasActive != ActiveInHierarchy()) engine_->ObjectActivityChanged(*this);
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    // The first child with a matching name is taken and there is no going back: if an earlier
    // "Arm" lacks "Hand", "Arm/Hand" gives null even when a later "Arm" has one.
    for (SceneObject* c : current->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return current == this ? nullptr : const_cast<SceneObject*>(current);
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component, const ComponentClass& cls) {
  Component& c = *component;
  // The component knows its object and class before the engine hears of it.
  c.object_ = this;
  c.class_ = &cls;
  components_.push_back(std::move(component));
  engine_->ComponentAttached(c);
  return c;
}

void SceneObject::RemoveComponent(Component& component) { engine_->Destroy(&component); }

}  // namespace shackle
