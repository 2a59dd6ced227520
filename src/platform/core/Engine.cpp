// The engine's object table, lifecycle, frame loop, routines, delayed calls, templates and scenes.
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"

namespace shackle {

namespace {
// Tolerance for "is this time due": frame times are sums of 1/60 and drift by far less than this.
constexpr double kTimeEpsilon = 1e-7;

// Both parameters are taken by value, so they live in the coroutine's own frame until it resumes;
// a reference would dangle once After returns. The wait is on scaled time, so it stands still
// while the time scale is 0.
Routine AfterRoutine(double seconds, std::function<void()> fn) {
  co_await Seconds(seconds);
  fn();
}
}  // namespace

// ---- References -------------------------------------------------------------------------------

ObjectRef::ObjectRef(SceneObject* object) {
  if (object) {
    engine_ = &object->GetEngine();
    id_ = object->Id();
  }
}

// The id is looked up on each call, so a reference to an object that has been freed gives null. An
// object that is marked for destruction but not yet swept still resolves.
SceneObject* ObjectRef::Get() const { return engine_ ? engine_->Resolve(id_) : nullptr; }

void ComponentRefBase::Assign(Component* c) {
  // A component without an object has no engine to ask and no id yet, so the reference is cleared
  // rather than left on its earlier target.
  if (c && c->IsAttached()) {
    engine_ = &c->GetEngine();
    id_ = c->Id();
  } else {
    engine_ = nullptr;
    id_ = {};
  }
}

Component* ComponentRefBase::GetBase() const { return engine_ ? engine_->Resolve(id_) : nullptr; }

// ---- Component helpers ------------------------------------------------------------------------

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before attachment only the flag changes; ComponentAttached reads it later, when the component
  // first goes through the lifecycle.
  if (object_) GetEngine().ComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
  // shown_ already stands for created, enabled and active in the hierarchy, as
  // UpdateComponentLifecycle last worked it out. The destroying test is needed because
  // MarkDestroying leaves shown_ alone until the sweep calls OnHidden.
  return object_ && shown_ && !object_->IsDestroying();
}

void Component::StartRoutine(Routine routine) { GetEngine().StartRoutine(*this, std::move(routine)); }
void Component::After(double seconds, std::function<void()> fn) {
  GetEngine().StartRoutine(*this, AfterRoutine(seconds, std::move(fn)));
}
void Component::StopAllRoutines() { GetEngine().StopAllRoutines(*this); }
bool Component::Invoke(std::string_view operation, double delay) {
  return GetEngine().Invoke(*this, operation, delay, 0.0);
}
bool Component::InvokeRepeating(std::string_view operation, double delay, double interval) {
  // An interval of zero or less becomes 0, which RunInvokes takes as a single call.
  return GetEngine().Invoke(*this, operation, delay, interval > 0 ? interval : 0.0);
}
void Component::CancelInvoke(std::string_view operation) { GetEngine().CancelInvoke(*this, operation); }
// An empty name matches every pending call of this component.
void Component::CancelInvoke() { GetEngine().CancelInvoke(*this, {}); }
bool Component::IsInvoking(std::string_view operation) const { return GetEngine().IsInvoking(*this, operation); }

// ---- Engine: objects --------------------------------------------------------------------------

Engine::Engine(uint64_t seed) : random_(seed) {
  // Room for the components removed in one frame (a door's collider, a power's parts), so that removing
  // one in play does not allocate.
  pendingComponentRemovals_.reserve(kComponentRemovalsPerFrame);
}

Engine::~Engine() {
  // Scene objects go first, with their lifecycle calls, while the services they use still exist.
  for (SceneObject* o : liveObjects_)
    if (o && !o->parent_ && !o->destroying_) {
      MarkDestroying(*o);
      // Only roots are queued, because the sweep gathers each root's whole tree by itself.
      destroyQueue_.push_back(o);
    }
  SweepDestroyed();
  // The engine owns the suspended coroutine frames since StartRoutine released them, so those
  // still waiting are destroyed here.
  for (RoutineEntry& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // What the sweep left are objects that never went live; each root takes its children with it,
  // and no hooks run.
  objects_.ForEach([this](ObjectId, std::unique_ptr<SceneObject>& object) {
    if (!object->parent_) DestroyPrototype(*object);
  });
  // Services go in reverse order of their place in the list, so a later one is destroyed while the
  // earlier ones still exist.
  for (auto it = services_.rbegin(); it != services_.rend(); ++it) it->reset();
  services_.clear();
}

SceneObject& Engine::NewObject(std::string name, SceneObject* parent, bool live) {
  // The table slot is taken empty first, because the object's constructor needs the id that the
  // slot gives.
  ObjectId id = objects_.Add(nullptr);
  std::unique_ptr<SceneObject>& slot = *objects_.Get(id);
  slot.reset(new SceneObject(*this, id, std::move(name)));
  SceneObject& object = *slot;
  if (parent) {
    // A parent overrides the `live` argument: a child is in the scene exactly when its parent is.
    // CopyAsPrototype depends on this and so refuses live parents.
    live = parent->live_;
    object.parent_ = parent;
    parent->children_.push_back(&object);
  }
  object.live_ = live;
  if (live) {
    object.liveIndex_ = liveObjects_.size();
    liveObjects_.push_back(&object);
    ForgetFoundTags();
  }
  return object;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
  return NewObject(std::move(name), parent, true);
}

SceneObject& Engine::CreatePrototype(std::string name, SceneObject* parent) {
  return NewObject(std::move(name), parent, false);
}

SceneObject* Engine::Resolve(ObjectId id) const {
  const std::unique_ptr<SceneObject>* object = objects_.Get(id);
  return object ? object->get() : nullptr;
}

Component* Engine::Resolve(ComponentId id) const {
  Component* const* component = components_.Get(id);
  return component ? *component : nullptr;
}

void Engine::ComponentAttached(Component& component) {
  // The id is assigned before any hook can run, so OnCreate can already hand out references to
  // this component. On a live, active object OnCreate runs inside this call.
  component.id_ = components_.Add(&component);
  SceneObject& object = component.Object();
  if (object.live_) UpdateComponentLifecycle(component, object.ActiveInHierarchy());
}

void Engine::ComponentEnabledChanged(Component& component) {
  SceneObject& object = component.Object();
  if (object.live_) UpdateComponentLifecycle(component, object.ActiveInHierarchy());
}

void Engine::ObjectActivityChanged(SceneObject& object) {
  // FindWithTag returns active objects only, so a change of activity can make its kept answers
  // wrong.
  ForgetFoundTags();
  UpdateLifecycle(object);
}

// Brings one component's created and shown state in line with its object and its enabled flag,
// calling the hooks for what changed. It may be called again at any time: when nothing changed, no
// hook runs. Objects outside the scene are turned away first, which is why prototypes never
// receive hooks.
void Engine::UpdateComponentLifecycle(Component& c, bool activeInHierarchy) {
  SceneObject& object = c.Object();
  if (c.destroyed_ || !object.live_ || object.destroying_) return;
  if (activeInHierarchy && !c.created_) {
    // Set before OnCreate, so a hook that toggles its own object and comes back here does not get
    // a second OnCreate.
    c.created_ = true;
    c.liveIndex_ = liveComponents_.size();
    liveComponents_.push_back(&c);
    c.OnCreate();
    // OnCreate may have hidden or destroyed its own object.
    if (c.destroyed_ || object.destroying_) return;
    activeInHierarchy = object.ActiveInHierarchy();
  }
  // A component that is disabled when its object comes to life still gets OnCreate above, but
  // OnShown waits until it is enabled.
  bool show = activeInHierarchy && c.enabled_ && c.created_;
  if (show && !c.shown_) {
    // The flag changes before the hook, so a nested call from inside OnShown sees the new state
    // and does not repeat it.
    c.shown_ = true;
    c.OnShown();
  } else if (!show && c.shown_) {
    c.shown_ = false;
    // Hiding the object (not just disabling the component) ends its timed routines.
    if (!activeInHierarchy) StopAllRoutines(c);
    c.OnHidden();
  }
}

void Engine::UpdateLifecycle(SceneObject& object) {
  if (!object.live_ || object.destroying_) return;
  bool active = object.ActiveInHierarchy();
  // Hooks may add components or children while we walk; index loops see additions safely.
  for (size_t i = 0; i < object.components_.size(); ++i)
    UpdateComponentLifecycle(*object.components_[i], active);
  // The children are copied as references because hooks may free, add or move them. One that was
  // freed resolves to null, and one that now has another parent is left to that parent.
  std::vector<ObjectRef> children(object.children_.begin(), object.children_.end());
  for (const ObjectRef& child : children)
    if (SceneObject* c = child.Get(); c && c->parent_ == &object) UpdateLifecycle(*c);
}

// Copies a tree depth first, each parent before its children, so `created` begins with the root.
// The table records which copy stands for which source id; fields that refer to parts of the
// source are left as they are until CopyAsPrototype remaps them.
void Engine::CloneTree(const SceneObject& source, SceneObject* parent, RemapTable& table,
                       std::vector<SceneObject*>& created) {
  SceneObject& copy = NewObject(source.name_, parent, false);
  copy.tag_ = source.tag_;
  copy.layer_ = source.layer_;
  copy.activeSelf_ = source.activeSelf_;
  copy.localPosition_ = source.localPosition_;
  copy.localRotation_ = source.localRotation_;
  copy.localScale_ = source.localScale_;
  table.objects[source.id_] = &copy;
  created.push_back(&copy);
  for (const auto& c : source.components_) {
    if (c->destroyed_) continue;
    const ComponentClass& cls = *c->class_;
    if (!cls.clone) {
      LogError("Instantiate: component %s cannot be copied; left out of \"%s\"", cls.name.c_str(), source.name_.c_str());
      continue;
    }
    // The copy's object is not live, so attaching gives the component its id without calling any
    // hook.
    Component& cloned = copy.AttachComponent(cls.clone(*c), cls);
    table.components[c->id_] = &cloned;
  }
  for (SceneObject* child : source.children_) CloneTree(*child, &copy, table, created);
}

SceneObject& Engine::CopyAsPrototype(const SceneObject& original, SceneObject* parent) {
  // Under a live parent NewObject would make each copy live at once, and hooks would run before
  // the references were remapped.
  assert(!parent || !parent->live_);
  RemapTable table;
  std::vector<SceneObject*> created;
  // The whole copy exists before references are remapped, so references to later parts resolve.
  CloneTree(original, parent, table, created);
  for (SceneObject* o : created)
    for (const auto& c : o->components_)
      for (const FieldInfo& f : c->class_->fields)
        if (f.remap) f.remap(*c, table);
  return *created.front();
}

SceneObject& Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
  // Built outside the scene, then attached and brought to life in one go, so no hook sees half a copy.
  SceneObject& root = CopyAsPrototype(original, nullptr);
  if (parent) {
    // The root was built without a parent because a live one would have started it too early, so
    // it is linked by hand here.
    root.parent_ = parent;
    parent->children_.push_back(&root);
    root.MarkTransformChanged();
  }
  // Under a parent that is not live the copy stays a prototype, and comes to life with that
  // parent's tree.
  if (!parent || parent->live_) BringToLife(root);
  return root;
}

SceneObject& Engine::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                 SceneObject* parent) {
  // Placement is set before the copy comes to life, so OnCreate sees it where it belongs.
  SceneObject& root = CopyAsPrototype(original, nullptr);
  if (parent) {
    root.parent_ = parent;
    parent->children_.push_back(&root);
    root.MarkTransformChanged();
  }
  root.SetPositionAndRotation(position, rotation);
  if (!parent || parent->live_) BringToLife(root);
  return root;
}

SceneObject* Engine::Instantiate(const TemplateRef& source, Vector3 position, Quaternion rotation,
                                 SceneObject* parent) {
  SceneObject* root = source.root.Get();
  // Null when the template's root no longer exists; nothing is created then.
  return root ? &Instantiate(*root, position, rotation, parent) : nullptr;
}

// Works in two passes: the whole tree is first marked live and listed, and only then do the hooks
// run, so an OnCreate can already find any other part of the tree.
void Engine::BringToLife(SceneObject& root) {
  if (root.live_) return;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->live_ = true;
    o->liveIndex_ = liveObjects_.size();
    liveObjects_.push_back(o);
    // Pushed in reverse so they pop in order: for children A and B, B is pushed first, then A
    // comes off with its whole subtree before B. This order in liveObjects_ decides which object a
    // search meets first.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  ForgetFoundTags();
  UpdateLifecycle(root);
}

// Marks the whole tree at once, so searches and per-frame calls skip it from this moment. The
// hooks and the freeing wait for SweepDestroyed, so callers must also queue the root.
void Engine::MarkDestroying(SceneObject& object) {
  object.destroying_ = true;
  ForgetFoundTags();
  for (SceneObject* c : object.children_) MarkDestroying(*c);
}

void Engine::Destroy(SceneObject* object, double delay) {
  if (!object || object->destroying_) return;
  if (!object->live_) {
    // Prototypes have no hooks to call and are freed at once, so the caller's pointer is dead on
    // return. An object that is not live under a live parent is left alone; Instantiate's root is
    // in that state between linking and BringToLife.
    if (!object->parent_ || !object->parent_->live_) DestroyPrototype(*object);
    return;
  }
  if (delay > 0.0) {
    double at = clock_.time + delay;
    bool queued = std::find(delayedDestroys_.begin(), delayedDestroys_.end(), object) != delayedDestroys_.end();
    // The earliest request wins. At time 10, a delay of 5 sets 15, a later delay of 2 brings it to
    // 12, and a delay of 9 after that changes nothing. The times are scaled, so a pause holds them
    // back.
    if (!queued || at < object->destroyAt_) object->destroyAt_ = at;
    if (!queued) delayedDestroys_.push_back(object);
    return;
  }
  MarkDestroying(*object);
  destroyQueue_.push_back(object);
}

// Unlike the destruction of an object, this calls the component's hooks immediately; only the
// release of its memory waits.
void Engine::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  SceneObject& object = component->Object();
  if (component->shown_) {
    component->shown_ = false;
    component->OnHidden();
  }
  if (component->created_) component->OnDestroy();
  component->destroyed_ = true;
  if (component->liveIndex_ != SIZE_MAX) {
    // The slot is emptied, not erased, because a pass may be walking this list by index and the
    // other components' liveIndex_ must stay right.
    liveComponents_[component->liveIndex_] = nullptr;
    needsCompaction_ = true;
  }
  // References to the component give null from here on, although its memory lasts longer.
  components_.Remove(component->id_);
  // The object keeps the dead component until the end of the frame, so iterations over its component
  // list stay valid; GetComponent already skips it.
  pendingComponentRemovals_.push_back(ObjectRef(&object));
}

void Engine::DestroyPrototype(SceneObject& root) {
  assert(!root.live_);
  if (root.parent_) {
    auto& siblings = root.parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
    root.parent_ = nullptr;
  }
  // The recursion works on a copy of the list, and each child's parent_ is cleared first so that
  // it does not search and erase from this object's list.
  std::vector<SceneObject*> children = root.children_;
  for (SceneObject* c : children) {
    c->parent_ = nullptr;
    DestroyPrototype(*c);
  }
  root.children_.clear();
  FreeObject(root);
}

// Releases an object and its components without calling hooks; callers have already run them or
// are freeing a prototype. The object must be unlinked from any surviving parent before this.
void Engine::FreeObject(SceneObject& object) {
  for (auto& c : object.components_) {
    if (!c->destroyed_) {
      components_.Remove(c->id_);
      c->destroyed_ = true;
    }
    if (c->liveIndex_ != SIZE_MAX) {
      liveComponents_[c->liveIndex_] = nullptr;
      needsCompaction_ = true;
    }
  }
  if (object.liveIndex_ != SIZE_MAX) {
    liveObjects_[object.liveIndex_] = nullptr;
    needsCompaction_ = true;
    ForgetFoundTags();
  }
  // This must come last: the table owns the object, so `object` is a dangling reference
  // afterwards.
  objects_.Remove(object.id_);
}

void Engine::SweepDestroyed() {
  // Delayed destructions that are due join this frame's queue.
  for (size_t i = 0; i < delayedDestroys_.size();) {
    SceneObject* o = delayedDestroys_[i];
    // Something else has already marked it, itself or through a parent, so the delayed entry is
    // dropped and the queue handles it.
    if (o->destroying_) {
      delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
    } else if (o->destroyAt_ <= clock_.time + kTimeEpsilon) {
      delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
      MarkDestroying(*o);
      destroyQueue_.push_back(o);
    } else {
      ++i;
    }
  }
  // OnDestroy may destroy further objects: they join the queue and go in the same sweep.
  for (size_t q = 0; q < destroyQueue_.size(); ++q) {
    SceneObject* root = destroyQueue_[q];
    if (!root) continue;
    // Lifecycle calls first, for the whole tree, while every part of it can still be reached.
    std::vector<SceneObject*> tree{root};
    // The list grows while it is walked, which puts every parent ahead of its children.
    for (size_t i = 0; i < tree.size(); ++i)
      for (SceneObject* c : tree[i]->children_) tree.push_back(c);
    for (SceneObject* o : tree)
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.destroyed_) continue;
        if (c.shown_) {
          c.shown_ = false;
          c.OnHidden();
        }
        if (c.created_) c.OnDestroy();
      }
    for (SceneObject* o : tree)
      for (auto& s : services_) s->OnObjectDestroyed(*o);
    // A root queued twice (destroyed, then its parent too) is freed with the first.
    if (root->parent_) {
      // Only the root has a parent that outlives the sweep; the links inside the tree disappear
      // with it.
      auto& siblings = root->parent_->children_;
      auto it = std::find(siblings.begin(), siblings.end(), root);
      if (it != siblings.end()) siblings.erase(it);
      root->parent_ = nullptr;
    }
    // Walked backwards, so children are freed before their parents.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
      SceneObject* o = *it;
      // Later queue entries may name objects of this tree: drop them before the memory goes.
      for (size_t k = q + 1; k < destroyQueue_.size(); ++k)
        if (destroyQueue_[k] == o) destroyQueue_[k] = nullptr;
      auto d = std::find(delayedDestroys_.begin(), delayedDestroys_.end(), o);
      if (d != delayedDestroys_.end()) delayedDestroys_.erase(d);
      FreeObject(*o);
    }
  }
  destroyQueue_.clear();
}

// ---- Finding ----------------------------------------------------------------------------------

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  // A slot counts only while its generation matches the current one, so entries kept before the
  // last change are passed over without being cleared.
  for (const FoundTag& found : foundTags_)
    if (found.generation == tagGeneration_ && found.tag == tag) return found.object;
  SceneObject* first = nullptr;
  for (SceneObject* o : liveObjects_)
    if (o && !o->destroying_ && o->tag_ == tag && o->ActiveInHierarchy()) {
      first = o;
      break;
    }
  // Kept in turn in a few slots; the answer is the same whether or not it is kept.
  FoundTag& slot = foundTags_[nextFoundTag_];
  nextFoundTag_ = (nextFoundTag_ + 1) % std::size(foundTags_);
  slot.tag.assign(tag);
  // A search that found nothing is kept as well, so asking repeatedly for a missing tag does not
  // walk the list each time.
  slot.object = first;
  slot.generation = tagGeneration_;
  return first;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found;
  for (SceneObject* o : liveObjects_)
    if (o && !o->destroying_ && o->tag_ == tag && o->ActiveInHierarchy()) found.push_back(o);
  return found;
}

SceneObject* Engine::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  // A plain name matches at any depth, and the first active object in liveObjects_ order wins.
  if (slash == std::string_view::npos) {
    for (SceneObject* o : liveObjects_)
      if (o && !o->destroying_ && o->name_ == nameOrPath && o->ActiveInHierarchy()) return o;
    return nullptr;
  }
  // A path starts at a root: "Cell/Door/Lock" looks for a root "Cell" and asks it for "Door/Lock".
  // Several roots may share the name, and each is tried until one leads to an active object.
  std::string_view rootName = nameOrPath.substr(0, slash);
  for (SceneObject* o : liveObjects_)
    if (o && !o->parent_ && !o->destroying_ && o->name_ == rootName && o->activeSelf_)
      if (SceneObject* found = o->FindChild(nameOrPath.substr(slash + 1)); found && found->ActiveInHierarchy())
        return found;
  return nullptr;
}

// ---- Templates --------------------------------------------------------------------------------

void Engine::AddTemplate(std::string name, SceneObject& prototypeRoot) {
  assert(!prototypeRoot.live_);
  // Adding under a known name replaces the earlier entry. Only a reference is kept, so once the
  // prototype is freed FindTemplate goes back to the loader.
  templates_[std::move(name)] = ObjectRef(&prototypeRoot);
}

SceneObject* Engine::FindTemplate(const std::string& name, std::string& error) {
  auto it = templates_.find(name);
  if (it != templates_.end())
    if (SceneObject* root = it->second.Get()) return root;
  std::string why;
  SceneObject* loaded = templateLoader_ ? templateLoader_(*this, name, why) : nullptr;
  if (!loaded) {
    // The loader may fail without giving a reason, so callers still get a message.
    if (why.empty()) why = "no template named \"" + name + "\"";
    error = why;
    return nullptr;
  }
  templates_[name] = ObjectRef(loaded);
  return loaded;
}

// ---- Scenes -----------------------------------------------------------------------------------

void Engine::LoadScene(const std::string& name) {
  // Only notes the request; EndFrame does the loading, when no component pass is running. Of
  // several requests in one frame, the last one wins.
  pendingScene_ = name;
  scenePending_ = true;
}

bool Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(sceneList_.size())) return false;
  LoadScene(sceneList_[size_t(buildIndex)]);
  return true;
}

int Engine::ActiveSceneIndex() const {
  for (size_t i = 0; i < sceneList_.size(); ++i)
    if (sceneList_[i] == activeScene_) return int(i);
  return -1;
}

void Engine::UnloadScene() {
  // Only roots are tested, and a kept root keeps its whole tree. This is why KeepAcrossScenes
  // detaches its object from any parent.
  for (SceneObject* o : liveObjects_)
    if (o && !o->parent_ && !o->runLong_ && !o->destroying_) {
      MarkDestroying(*o);
      destroyQueue_.push_back(o);
    }
  SweepDestroyed();
}

bool Engine::LoadSceneNow(const std::string& name) {
  UnloadScene();
  // The name is set before building, so hooks that run during the build already see the new scene,
  // and it stays set if the build fails.
  activeScene_ = name;
  sceneError_.clear();
  bool ok = false;
  if (!sceneBuilder_) {
    sceneError_ = "no scene loader is set";
  } else {
    ok = sceneBuilder_(*this, name, sceneError_);
    if (!ok && sceneError_.empty()) sceneError_ = "scene \"" + name + "\" could not be loaded";
  }
  if (!ok) Log(LogLevel::kError, sceneError_);
  // The listener and the services are told after a failed load too, since the old scene is gone
  // either way.
  if (sceneListener_) sceneListener_(name);
  for (auto& s : services_) s->OnSceneLoaded(name);
  return ok;
}

bool Engine::KeepAcrossScenes(SceneObject& object) {
  // The object already kept under this name wins. A scene that is loaded again and brings its own
  // copy has that copy destroyed and gets false.
  for (SceneObject* o : liveObjects_)
    if (o && o != &object && o->runLong_ && !o->destroying_ && o->name_ == object.name_) {
      Destroy(&object);
      return false;
    }
  if (object.parent_) object.SetParent(nullptr, true);
  object.runLong_ = true;
  return true;
}

// ---- Routines and delayed calls ---------------------------------------------------------------

void Engine::ScheduleRoutine(RoutineEntry& entry) {
  RoutineWait& wait = entry.handle.promise().wait;
  entry.kind = wait.kind;
  entry.until = std::move(wait.until);
  // Counted from the current frame's time, not from the moment the last wait fell due: a 0.5 s
  // wait begun in a frame at 10.01 is due at 10.51.
  if (wait.kind == WaitKind::Seconds) entry.resumeAt = clock_.time + wait.seconds;
  if (wait.kind == WaitKind::UnscaledSeconds) entry.resumeAt = clock_.unscaledTime + wait.seconds;
  // Cleared so that the next suspension does not inherit this wait.
  wait = {};
}

void Engine::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle) return;
  RoutineEntry started;
  started.owner = owner.id_;
  started.handle = handle;
  // Listed before it first runs, so a StopAllRoutines called from inside the routine finds it and
  // sets `stopped`.
  routines_.push_back(std::move(started));
  // A routine runs at once up to its first wait, as a plain call would. (Deque references survive
  // the routine starting further routines.)
  RoutineEntry& entry = routines_.back();
  handle.resume();
  if (handle.done() || entry.stopped) {
    handle.destroy();
    // The emptied entry stays in its place; RunRoutines clears such entries away.
    entry.handle = {};
  } else {
    ScheduleRoutine(entry);
  }
}

// Only marks the entries, because the caller may itself be one of these routines, and destroying a
// running coroutine is undefined behaviour. The frames are destroyed once they are suspended.
void Engine::StopAllRoutines(const Component& owner) {
  for (RoutineEntry& r : routines_)
    if (r.owner == owner.id_) r.stopped = true;
}

void Engine::RunRoutines() {
  // The count is fixed here, so routines started during this pass are first looked at in the next
  // frame.
  size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineEntry& r = routines_[i];
    if (!r.handle) continue;
    Component* owner = Resolve(r.owner);
    // Tested before the wait, so a predicate is not called once its owner is gone.
    if (r.stopped || !owner || owner->Object().destroying_) {
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    bool due = false;
    switch (r.kind) {
      case WaitKind::None:
      case WaitKind::NextFrame: due = true; break;
      case WaitKind::Seconds: due = clock_.time + kTimeEpsilon >= r.resumeAt; break;
      case WaitKind::UnscaledSeconds: due = clock_.unscaledTime + kTimeEpsilon >= r.resumeAt; break;
      case WaitKind::Until: due = !r.until || r.until(); break;
    }
    if (!due) continue;
    r.handle.resume();
    if (r.handle.done() || r.stopped) {
      r.handle.destroy();
      r.handle = {};
    } else {
      ScheduleRoutine(r);
    }
  }
  while (!routines_.empty() && !routines_.front().handle) routines_.pop_front();
  if (routines_.size() > 64) {
    size_t dead = 0;
    for (const RoutineEntry& r : routines_) dead += !r.handle;
    // Dead entries between live ones are cleared only when they are the majority: of 100 entries,
    // 51 dead ones trigger it and 50 do not.
    if (dead * 2 > routines_.size())
      routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.handle; }),
                      routines_.end());
  }
}

bool Engine::Invoke(Component& owner, std::string_view operation, double delay, double interval) {
  const OperationInfo* op = owner.class_ ? owner.class_->FindOperation(operation) : nullptr;
  if (!op) {
    LogError("Invoke: %s has no operation \"%.*s\"", owner.class_ ? owner.class_->name.c_str() : "?",
             int(operation.size()), operation.data());
    return false;
  }
  // A negative delay counts as 0. The sequence number settles the order of calls that are due at
  // the same time.
  invokes_.push_back(InvokeEntry{owner.id_, std::string(operation), op, clock_.time + std::max(0.0, delay), interval,
                                 invokeSequence_++, false});
  return true;
}

void Engine::CancelInvoke(const Component& owner, std::string_view operation) {
  // Entries are marked, not erased, because RunInvokes may be holding indices into this list while
  // it makes the call that led here.
  for (InvokeEntry& e : invokes_)
    if (e.owner == owner.id_ && (operation.empty() || e.name == operation)) e.cancelled = true;
}

bool Engine::IsInvoking(const Component& owner, std::string_view operation) const {
  for (const InvokeEntry& e : invokes_)
    if (!e.cancelled && e.owner == owner.id_ && (operation.empty() || e.name == operation)) return true;
  return false;
}

// Collects the due calls first and then makes them in order of time. Calls added meanwhile wait
// for the next frame even with no delay, and one that is cancelled by an earlier call in the same
// pass is skipped.
void Engine::RunInvokes() {
  dueInvokes_.clear();
  for (size_t i = 0; i < invokes_.size(); ++i)
    if (!invokes_[i].cancelled && invokes_[i].due <= clock_.time + kTimeEpsilon) dueInvokes_.push_back(i);
  if (dueInvokes_.empty()) return;
  std::sort(dueInvokes_.begin(), dueInvokes_.end(), [this](size_t a, size_t b) {
    const InvokeEntry &x = invokes_[a], &y = invokes_[b];
    return x.due != y.due ? x.due < y.due : x.sequence < y.sequence;
  });
  for (size_t index : dueInvokes_) {
    // Calls may add entries (and reallocate), so the entry is read by index each time.
    if (invokes_[index].cancelled) continue;
    Component* owner = Resolve(invokes_[index].owner);
    const OperationInfo* op = invokes_[index].operation;
    // The entry is updated before the call, so the operation can cancel its own repetition. The
    // next time counts from the due time, not the clock: with interval 0.5, due 10.0 and the clock
    // at 12.0, one call is made and 10.5 is still due next frame.
    if (invokes_[index].interval > 0.0)
      invokes_[index].due += invokes_[index].interval;
    else
      invokes_[index].cancelled = true;
    if (owner && !owner->Object().destroying_) op->call(*owner, {});
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [this](const InvokeEntry& e) { return e.cancelled || !Resolve(e.owner); }),
                 invokes_.end());
}

// ---- The frame --------------------------------------------------------------------------------

template <class Call>
void Engine::CallComponent(Component& component, FramePass pass, Call call) {
  if (!profile_) return call();
  const auto since = FrameProfile::Now();
  const ComponentClass& cls = component.Class();  // read first: the call may destroy the component
  call();
  profile_->AddComponent(cls, pass, since);
}

template <class Call>
void Engine::CallServices(FramePass pass, Call call) {
  // The size is read again on each turn, so a service added during the pass is still called in it.
  for (size_t i = 0; i < services_.size(); ++i) {
    EngineService& service = *services_[i];
    if (!profile_) {
      call(service);
      continue;
    }
    const auto since = FrameProfile::Now();
    call(service);
    profile_->AddService(service, pass, since);
  }
}

template <class Run>
void Engine::RunPass(FramePass pass, Run run) {
  if (!profile_) return run();
  const auto since = FrameProfile::Now();
  run();
  profile_->AddPass(pass, since);
}

void Engine::RunStarts() {
  // Components added by these hooks lie past the count and start in the next frame. Removal only
  // empties slots, so the indices hold throughout the pass.
  size_t count = liveComponents_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = liveComponents_[i];
    // A component that is not shown stays unstarted and is tested again each frame until it is.
    if (c && !c->started_ && c->shown_ && !c->Object().destroying_) {
      c->started_ = true;
      CallComponent(*c, FramePass::Start, [c] { c->OnStart(); });
    }
  }
}

void Engine::RunPhysicsStep() {
  // While this is set, Clock::DeltaTime returns the fixed step instead of the frame's time.
  clock_.inPhysicsStep = true;
  size_t count = liveComponents_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = liveComponents_[i];
    if (c && c->class_->hasPhysicsStep && c->started_ && c->shown_ && !c->Object().destroying_)
      CallComponent(*c, FramePass::PhysicsStep, [c] { c->OnPhysicsStep(); });
  }
  // Services step after the components, so they see what every OnPhysicsStep of this step has set.
  CallServices(FramePass::PhysicsStep, [](EngineService& service) { service.OnPhysicsStep(); });
  clock_.physicsTime += Clock::kPhysicsStep;
  clock_.inPhysicsStep = false;
}

void Engine::RunFrame() {
  size_t count = liveComponents_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = liveComponents_[i];
    // started_ keeps out components created since RunStarts: their first OnFrame comes in the next
    // frame, after OnStart.
    if (c && c->class_->hasFrame && c->started_ && c->shown_ && !c->Object().destroying_)
      CallComponent(*c, FramePass::Frame, [c] { c->OnFrame(); });
  }
  CallServices(FramePass::Frame, [](EngineService& service) { service.OnFrame(); });
}

void Engine::RunLateFrame() {
  size_t count = liveComponents_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = liveComponents_[i];
    if (c && c->class_->hasLateFrame && c->started_ && c->shown_ && !c->Object().destroying_)
      CallComponent(*c, FramePass::LateFrame, [c] { c->OnLateFrame(); });
  }
  CallServices(FramePass::LateFrame, [](EngineService& service) { service.OnLateFrame(); });
}

// Closes the gaps and renumbers: [A, empty, C] becomes [A, C], and C's index goes from 2 to 1.
// Entries move, so this must not run while a pass walks either list.
void Engine::Compact() {
  if (!needsCompaction_) return;
  needsCompaction_ = false;
  size_t n = 0;
  for (SceneObject* o : liveObjects_)
    if (o) {
      o->liveIndex_ = n;
      liveObjects_[n++] = o;
    }
  liveObjects_.resize(n);
  n = 0;
  for (Component* c : liveComponents_)
    if (c) {
      c->liveIndex_ = n;
      liveComponents_[n++] = c;
    }
  liveComponents_.resize(n);
}

void Engine::EndFrame() {
  SweepDestroyed();
  // After the sweep, references to objects it freed give null and are skipped, since their
  // components went with them.
  for (const ObjectRef& ref : pendingComponentRemovals_)
    if (SceneObject* o = ref.Get()) {
      auto& list = o->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return c->destroyed_; }), list.end());
    }
  pendingComponentRemovals_.clear();
  if (scenePending_) {
    // Cleared before loading, so a LoadScene called by a hook during the load raises it again for
    // the end of the next frame.
    scenePending_ = false;
    LoadSceneNow(pendingScene_);
  }
  Compact();
}

void Engine::ApplicationQuit() {
  if (quitting_) return;
  quitting_ = true;
  size_t count = liveComponents_.size();
  for (size_t i = 0; i < count; ++i)
    if (Component* c = liveComponents_[i]; c && !c->Object().destroying_) c->OnApplicationQuit();
}

// Runs one frame in a fixed order: clocks, starts, physics steps, frame hooks, delayed calls,
// routines, late hooks, then the clean-up. The destruction of objects and the change of scene
// happen only in that last part, so pointers to live objects stay valid through the passes before
// it.
void Engine::Frame(float unscaledDeltaTime) {
  assert(!inFrame_);
  inFrame_ = true;
  clock_.unscaledDeltaTime = unscaledDeltaTime;
  clock_.deltaTime = unscaledDeltaTime * clock_.timeScale;
  clock_.time += clock_.deltaTime;
  clock_.unscaledTime += unscaledDeltaTime;
  clock_.frameCount++;

  RunStarts();

  physicsAccumulator_ += clock_.deltaTime;
  // At time scale 1, a frame of 0.5 s runs 8 steps, which use 0.16 s, and the 0.34 s left over is
  // dropped.
  int steps = 0;
  // Six frames of 1/60 s add up to exactly five steps, but rounding can leave the sum a hair
  // short; the tolerance lets the fifth step run on time.
  while (physicsAccumulator_ + kTimeEpsilon >= Clock::kPhysicsStep && steps < Clock::kMaxStepsPerFrame) {
    physicsAccumulator_ -= Clock::kPhysicsStep;
    RunPhysicsStep();
    ++steps;
  }
  // A long stall is dropped rather than replayed in a burst of steps.
  if (steps == Clock::kMaxStepsPerFrame && physicsAccumulator_ > Clock::kPhysicsStep)
    physicsAccumulator_ = 0.0;
  // A step taken through the tolerance can leave a tiny negative remainder.
  if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;

  RunFrame();
  RunPass(FramePass::Invokes, [this] { RunInvokes(); });
  RunPass(FramePass::Routines, [this] { RunRoutines(); });
  RunLateFrame();
  RunPass(FramePass::EndFrame, [this] { EndFrame(); });
  inFrame_ = false;
}

}  // namespace shackle
