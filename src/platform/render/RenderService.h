// The renderer as the scene sees it: the engine service that owns the RenderServer and, once a frame,
// hands it what the render components describe (meshes, sprites, the main camera, the light,
// post-processing values) and steps the particles. It never draws: the executable calls Draw().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Render.h"

namespace shackle {

class MeshRenderer;
class SpriteRenderer;
class ParticleEffect;
class Camera;
class DirectionalLight;

// Where a component sits in one of RenderService's dense lists (none: not listed). A copy made from a
// template is in no list until it is shown itself.
struct RenderListSlot {
  size_t index = SIZE_MAX;
  RenderListSlot() = default;
  RenderListSlot(const RenderListSlot&) {}
  RenderListSlot& operator=(const RenderListSlot&) { return *this; }
};

// Made by engine.Service<RenderService>(). Without a device (headless runs, most tests) it keeps the
// same state and camera answers; nothing is drawn.
class RenderService : public EngineService {
 public:
  // Size of the render target when there is no device: a portrait phone screen.
  static constexpr int kHeadlessWidth = 540;
  static constexpr int kHeadlessHeight = 960;

  explicit RenderService(Engine& engine);
  ~RenderService() override;

  // The executable hands over its device (null: headless). The server is made anew for the device, so
  // call this before components create their handles (at start-up, before the first scene loads).
  void UseDevice(RenderDevice* device);
  RenderDevice* Device() const { return device_; }
  RenderServer& Server() { return *server_; }

  // Pixels of the render target: the device's drawable, or kHeadlessWidth x kHeadlessHeight (or what
  // SetHeadlessSize chose) with no device.
  int TargetWidth() const;
  int TargetHeight() const;
  void SetHeadlessSize(int width, int height);

  // The folder holding particles/<name>.json (the assets folder). Recipes are read on first use of a
  // name, so setting the folder after a recipe failed to load lets it load on the next try.
  void SetAssetsFolder(std::string folder);
  const std::string& AssetsFolder() const { return assetsFolder_; }
  // The recipe of that name, read from the assets folder if the particle system does not know it yet;
  // null (the reason in `error`) when there is no such file or it is not a valid recipe.
  const ParticleRecipe* FindRecipe(const std::string& name, std::string& error);

  // Pushes every renderer's world matrix and visibility, the main camera, the light and the
  // post-processing values to the server (OnLateFrame does this after the scene's own late work;
  // tests and benchmarks may call it by hand).
  void PushFrame();
  // For a run that draws no frame at all (headless without a screenshot): the late frame then leaves
  // the meshes' and sprites' placements unpushed, as nothing will read them. Off by default.
  void SetNothingDrawn(bool nothingDrawn) { nothingDrawn_ = nothingDrawn; }
  // Steps the particles by the scaled frame time: slow motion slows the dust and the sparks with the
  // game, and a paused game (time scale 0) holds its effects still.
  void OnLateFrame() override;

  // The camera drawn from: the shown camera on the object tagged "MainCamera", else the first shown
  // camera; null when no camera is shown (the server keeps its last camera).
  Camera* MainCamera() const;
  DirectionalLight* MainLight() const { return lights_.empty() ? nullptr : lights_.front(); }

  // Bookkeeping called by the components when they are shown and hidden (not by game code).
  void Register(MeshRenderer* renderer);
  void Unregister(MeshRenderer* renderer);
  void Register(SpriteRenderer* renderer);
  void Unregister(SpriteRenderer* renderer);
  void Register(ParticleEffect* effect);
  void Unregister(ParticleEffect* effect);
  void Register(Camera* camera);
  void Unregister(Camera* camera);
  void Register(DirectionalLight* light);
  void Unregister(DirectionalLight* light);
  // Shown renderers of each kind.
  int MeshRendererCount() const { return int(meshes_.size()); }
  int SpriteRendererCount() const { return int(sprites_.size()); }
  int ParticleEffectCount() const { return int(effects_.size()); }

 private:
  template <class T>
  static void AddToList(std::vector<T*>& list, T* item);
  template <class T>
  static void RemoveFromList(std::vector<T*>& list, T* item);
  void PushCameraAndLight();
  void DeliverFinishedEffects();

  Engine& engine_;
  RenderDevice* device_ = nullptr;
  std::unique_ptr<RenderServer> server_;
  int headlessWidth_ = kHeadlessWidth, headlessHeight_ = kHeadlessHeight;
  bool nothingDrawn_ = false;
  std::string assetsFolder_;
  // Dense lists of the shown renderers: each knows its place (for a swap-remove), so a frame walks
  // contiguous pointers and never searches.
  std::vector<MeshRenderer*> meshes_;
  std::vector<SpriteRenderer*> sprites_;
  std::vector<ParticleEffect*> effects_;
  std::vector<Camera*> cameras_;
  std::vector<DirectionalLight*> lights_;
  std::vector<ComponentId> finishedScratch_;
};

}  // namespace shackle
