// The engine: owns the scene objects and runs the frame. One Engine per run (tests make their own).
//
// The order of one frame (Frame()):
//   1. Clocks advance: unscaled frame time as given, scaled by the time scale.
//   2. OnStart for every component that is created, active and enabled and has not started yet
//      (objects created during the previous frame or at the scene load start here).
//   3. Physics steps of exactly 0.02 s while the scaled time accumulated allows (at most
//      Clock::kMaxStepsPerFrame): each step calls OnPhysicsStep on components, then the services'
//      OnPhysicsStep (the physics world steps and delivers OnContactBegin / OnTriggerEnter).
//   4. OnFrame on components, then the services' OnFrame (navigation agents, audio clock).
//   5. Delayed calls that are due, in order of due time, then timed routines that are due.
//   6. OnLateFrame on components, then the services' OnLateFrame (camera-following work, drawing).
//   7. End of frame: objects whose destruction is due are destroyed (OnHidden, OnDestroy), then a
//      requested scene load takes effect.
// Components created during a frame get no calls of that frame after OnCreate/OnShown; components of
// objects being destroyed get none at all.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/FrameProfile.h"
#include "platform/core/Handle.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace shackle {

// An engine-layer service living beside the scene (physics world, navigation, audio, the trace...).
// Made on first use by Engine::Service<T>(), destroyed after every scene object.
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual void OnPhysicsStep() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  // A scene object (and each of its children) is about to be freed.
  virtual void OnObjectDestroyed(SceneObject& object) {}
  // A scene load took effect; the new scene's objects exist.
  virtual void OnSceneLoaded(const std::string& sceneName) {}
};

class Engine {
 public:
  explicit Engine(uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- Objects ----
  // A new empty object in the live scene (active), optionally under a parent.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // A new object outside the scene: part of a template or of a file being loaded. It gets no calls
  // until BringToLife (or a copy of it is instantiated).
  SceneObject& CreatePrototype(std::string name, SceneObject* parent = nullptr);
  // Copies an object tree (a template or a live object) into the live scene. Object and component
  // references that point inside the tree are remapped to the copy; the others are kept.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                           SceneObject* parent = nullptr);
  // Copies a template; null when the reference is empty.
  SceneObject* Instantiate(const TemplateRef& source, Vector3 position, Quaternion rotation,
                           SceneObject* parent = nullptr);
  // Copies an object tree into a new prototype tree (under a prototype parent, or none), remapping
  // references as Instantiate does; nothing comes to life.
  SceneObject& CopyAsPrototype(const SceneObject& original, SceneObject* parent = nullptr);
  // Attaches a component made elsewhere (the data loader) to an object.
  Component& AttachComponent(SceneObject& object, std::unique_ptr<Component> component, const ComponentClass& cls) {
    return object.AttachComponent(std::move(component), cls);
  }
  // Moves a prototype tree (e.g. a loaded scene) into the live scene.
  void BringToLife(SceneObject& root);
  // Destroys the object and its children at the end of this frame, or `delay` seconds of game time later.
  void Destroy(SceneObject* object, double delay = 0.0);
  void Destroy(Component* component);
  // Frees a prototype tree at once, with no lifecycle calls.
  void DestroyPrototype(SceneObject& root);

  SceneObject* Resolve(ObjectId id) const;
  Component* Resolve(ComponentId id) const;
  // Every object that exists, live or prototype (templates, files being loaded).
  size_t ObjectCount() const { return objects_.Count(); }
  // Live objects in creation order (destroyed ones read null until the end of the frame).
  const std::vector<SceneObject*>& LiveObjects() const { return liveObjects_; }

  // ---- Finding ----
  // First active live object with this tag; null when none.
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  // First active live object with this name, or a path "Root/Child/Grandchild" from a root.
  SceneObject* Find(std::string_view nameOrPath) const;
  template <class T>
  T* FindComponent() const;
  template <class T>
  std::vector<T*> FindComponents() const;

  // ---- Templates ----
  // Registers a prototype tree as a template under a name ("fx/dust").
  void AddTemplate(std::string name, SceneObject& prototypeRoot);
  // The template of that name, loaded on first use through the template loader; null (and the reason
  // in `error`) when it cannot be found.
  SceneObject* FindTemplate(const std::string& name, std::string& error);
  using TemplateLoader = std::function<SceneObject*(Engine&, const std::string& name, std::string& error)>;
  void SetTemplateLoader(TemplateLoader loader) { templateLoader_ = std::move(loader); }

  // ---- Scenes ----
  using SceneBuilder = std::function<bool(Engine&, const std::string& name, std::string& error)>;
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  // Scene names by build index.
  void SetSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
  const std::vector<std::string>& SceneList() const { return sceneList_; }
  // Replaces the current scene at the end of this frame; run-long objects stay.
  void LoadScene(const std::string& name);
  // False when no scene has that build index.
  bool LoadScene(int buildIndex);
  // Loads at once (start-up and tests; never from inside a frame).
  bool LoadSceneNow(const std::string& name);
  const std::string& ActiveScene() const { return activeScene_; }
  int ActiveSceneIndex() const;
  // Why the last scene load failed (empty when it did not).
  const std::string& SceneError() const { return sceneError_; }
  // Keeps a root object across scene loads, unless a run-long object of the same name exists already:
  // then this later duplicate is destroyed and false is returned.
  bool KeepAcrossScenes(SceneObject& object);
  // Called when a scene load takes effect (the trace reports it).
  void SetSceneListener(std::function<void(const std::string&)> listener) { sceneListener_ = std::move(listener); }

  // ---- Time ----
  const Clock& Time() const { return clock_; }
  void SetTimeScale(float scale) { clock_.timeScale = scale < 0 ? 0 : scale; }
  float TimeScale() const { return clock_.timeScale; }
  // Tells every created component that the run is ending (OnApplicationQuit), once; the executable calls
  // it before it stops, while the scene still stands.
  void ApplicationQuit();
  // Runs one frame of `unscaledDeltaTime` seconds (headless: 1/60).
  void Frame(float unscaledDeltaTime);
  Random& Rand() { return random_; }
  // Frames per second windowed play aims for (0: as fast as the display allows); headless runs ignore it.
  void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond < 0 ? 0 : framesPerSecond; }
  int TargetFrameRate() const { return targetFrameRate_; }
  // Times every call of the frames that follow into `profile` (null: none, the default); the profile
  // must outlive the engine or be detached first.
  void SetFrameProfile(FrameProfile* profile) { profile_ = profile; }

  // ---- Services ----
  template <class T>
  T& Service();
  template <class T>
  T* FindService() const;

  // ---- Routines and delayed calls (used through Component) ----
  void StartRoutine(Component& owner, Routine routine);
  void StopAllRoutines(const Component& owner);
  bool Invoke(Component& owner, std::string_view operation, double delay, double interval);
  void CancelInvoke(const Component& owner, std::string_view operation);  // empty name: all
  bool IsInvoking(const Component& owner, std::string_view operation) const;

  // Called by SceneObject when the tree's activity changes or components are attached.
  void ObjectActivityChanged(SceneObject& object);
  // Called when what FindWithTag would answer may have changed (a tag set, an object made live, shown or
  // hidden, marked for destruction or freed).
  void ForgetFoundTags() { ++tagGeneration_; }
  void ComponentAttached(Component& component);
  void ComponentEnabledChanged(Component& component);

 private:
  struct RoutineEntry {
    ComponentId owner;
    Routine::Handle handle;
    WaitKind kind = WaitKind::None;
    double resumeAt = 0.0;
    std::function<bool()> until;
    bool stopped = false;
  };
  struct InvokeEntry {
    ComponentId owner;
    std::string name;
    const OperationInfo* operation = nullptr;
    double due = 0.0;
    double interval = 0.0;
    uint64_t sequence = 0;
    bool cancelled = false;
  };

  SceneObject& NewObject(std::string name, SceneObject* parent, bool live);
  void FreeObject(SceneObject& object);
  void MarkDestroying(SceneObject& object);
  void UpdateLifecycle(SceneObject& object);  // create/show/hide components of a subtree as needed
  void UpdateComponentLifecycle(Component& component, bool activeInHierarchy);
  void CloneTree(const SceneObject& source, SceneObject* parent, RemapTable& table,
                 std::vector<SceneObject*>& created);
  void RunStarts();
  void RunPhysicsStep();
  void RunFrame();
  void RunInvokes();
  void RunRoutines();
  void RunLateFrame();
  void EndFrame();
  void SweepDestroyed();
  void UnloadScene();
  void ScheduleRoutine(RoutineEntry& entry);
  void Compact();
  // Makes one component's call of a pass, timed when a profile is attached.
  template <class Call>
  void CallComponent(Component& component, FramePass pass, Call call);
  template <class Call>
  void CallServices(FramePass pass, Call call);
  template <class Run>
  void RunPass(FramePass pass, Run run);

  Clock clock_;
  double physicsAccumulator_ = 0.0;
  Random random_;

  HandlePool<ObjectId, std::unique_ptr<SceneObject>> objects_;
  HandlePool<ComponentId, Component*> components_;
  std::vector<SceneObject*> liveObjects_;       // creation order; null once freed
  std::vector<Component*> liveComponents_;      // creation order of OnCreate; null once freed
  std::vector<SceneObject*> destroyQueue_;      // roots marked this frame
  std::vector<SceneObject*> delayedDestroys_;   // roots waiting for their time
  bool needsCompaction_ = false;
  static constexpr size_t kComponentRemovalsPerFrame = 64;
  std::vector<ObjectRef> pendingComponentRemovals_;

  std::deque<RoutineEntry> routines_;
  std::vector<InvokeEntry> invokes_;
  std::vector<size_t> dueInvokes_;
  uint64_t invokeSequence_ = 0;

  std::unordered_map<std::string, ObjectRef> templates_;
  TemplateLoader templateLoader_;
  SceneBuilder sceneBuilder_;
  std::vector<std::string> sceneList_;
  std::string activeScene_;
  std::string pendingScene_;
  bool scenePending_ = false;
  std::string sceneError_;
  std::function<void(const std::string&)> sceneListener_;

  std::vector<std::unique_ptr<EngineService>> services_;
  std::unordered_map<std::type_index, EngineService*> servicesByType_;
  bool inFrame_ = false;
  int targetFrameRate_ = 30;
  bool quitting_ = false;
  FrameProfile* profile_ = nullptr;
  // FindWithTag's last answers: a level asks for the same few tags again and again (every debris piece
  // starting asks for the hub), and each answer stays right until ForgetFoundTags.
  struct FoundTag {
    std::string tag;
    SceneObject* object = nullptr;
    uint64_t generation = 0;
  };
  mutable FoundTag foundTags_[8];
  mutable size_t nextFoundTag_ = 0;
  uint64_t tagGeneration_ = 1;
};

// ---- Inline definitions that need the Engine ----

inline Engine& Component::GetEngine() const { return object_->GetEngine(); }
inline const Clock& Component::Time() const { return GetEngine().Time(); }
inline float Component::DeltaTime() const { return GetEngine().Time().DeltaTime(); }
inline Random& Component::Rand() const { return GetEngine().Rand(); }

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  AttachComponent(std::move(component), ClassOf<T>());
  return ref;
}

template <class T>
T* Engine::FindComponent() const {
  for (SceneObject* o : liveObjects_)
    if (o && !o->IsDestroying() && o->ActiveInHierarchy())
      if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Engine::FindComponents() const {
  std::vector<T*> found;
  for (SceneObject* o : liveObjects_)
    if (o && !o->IsDestroying() && o->ActiveInHierarchy())
      for (T* t : o->GetComponents<T>()) found.push_back(t);
  return found;
}

template <class T>
T& Engine::Service() {
  static_assert(std::is_base_of_v<EngineService, T>, "services derive from EngineService");
  if (T* existing = FindService<T>()) return *existing;
  auto service = std::make_unique<T>(*this);
  T& ref = *service;
  servicesByType_[std::type_index(typeid(T))] = service.get();
  services_.push_back(std::move(service));
  return ref;
}

template <class T>
T* Engine::FindService() const {
  auto it = servicesByType_.find(std::type_index(typeid(T)));
  return it == servicesByType_.end() ? nullptr : static_cast<T*>(it->second);
}

}  // namespace shackle
