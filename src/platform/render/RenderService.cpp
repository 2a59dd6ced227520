// RenderService: walks the dense lists of shown render components once a frame and pushes their state to
// the server; owns the server and finds particle recipes in the assets folder.
#include "platform/render/RenderService.h"

#include <fstream>
#include <sstream>

#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SpriteRenderer.h"

namespace shackle {

namespace {

// Recipe names come from data files and game code; only plain names are taken, so a name can never
// reach outside the particles folder ("../" or an absolute path).
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

}  // namespace

RenderService::RenderService(Engine& engine) : engine_(engine), server_(RenderServer::Create()) {
  server_->SetTargetSize(headlessWidth_, headlessHeight_);
}

RenderService::~RenderService() = default;

void RenderService::UseDevice(RenderDevice* device) {
  device_ = device;
  server_->UseDevice(device);
  if (!device) server_->SetTargetSize(headlessWidth_, headlessHeight_);
}

int RenderService::TargetWidth() const { return device_ ? device_->Width() : server_->TargetWidth(); }
int RenderService::TargetHeight() const { return device_ ? device_->Height() : server_->TargetHeight(); }

void RenderService::SetHeadlessSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  headlessWidth_ = width;
  headlessHeight_ = height;
  if (!device_) server_->SetTargetSize(width, height);
}

void RenderService::SetAssetsFolder(std::string folder) { assetsFolder_ = std::move(folder); }

const ParticleRecipe* RenderService::FindRecipe(const std::string& name, std::string& error) {
  ParticleSystem& particles = server_->Particles();
  if (const ParticleRecipe* known = particles.FindRecipe(name)) return known;
  if (!IsPlainName(name)) {
    error = "particle recipe name \"" + name + "\" must be letters, digits, '_' or '-'";
    return nullptr;
  }
  if (assetsFolder_.empty()) {
    error = "particle recipe \"" + name + "\": no assets folder was set";
    return nullptr;
  }
  std::string path = assetsFolder_ + "/particles/" + name + ".json";
  std::ifstream in(path);
  if (!in) {
    error = "particle recipe \"" + name + "\": cannot read " + path;
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  ParticleRecipe recipe;
  if (!ParseParticleRecipe(text.str(), path, &recipe, error)) return nullptr;
  recipe.name = name;
  particles.AddRecipe(std::move(recipe));
  return particles.FindRecipe(name);
}

// --- Dense lists -------------------------------------------------------------------------------------

template <class T>
void RenderService::AddToList(std::vector<T*>& list, T* item) {
  if (item->listSlot_.index != SIZE_MAX) return;
  item->listSlot_.index = list.size();
  list.push_back(item);
}

template <class T>
void RenderService::RemoveFromList(std::vector<T*>& list, T* item) {
  size_t i = item->listSlot_.index;
  if (i == SIZE_MAX || i >= list.size() || list[i] != item) return;
  // Swap-remove: order does not matter for meshes, sprites and effects. Cameras and lights are looked
  // up by preference, not by order, so the same holds for them.
  list[i] = list.back();
  list[i]->listSlot_.index = i;
  list.pop_back();
  item->listSlot_.index = SIZE_MAX;
}

void RenderService::Register(MeshRenderer* r) { AddToList(meshes_, r); }
void RenderService::Unregister(MeshRenderer* r) { RemoveFromList(meshes_, r); }
void RenderService::Register(SpriteRenderer* r) { AddToList(sprites_, r); }
void RenderService::Unregister(SpriteRenderer* r) { RemoveFromList(sprites_, r); }
void RenderService::Register(ParticleEffect* e) { AddToList(effects_, e); }
void RenderService::Unregister(ParticleEffect* e) { RemoveFromList(effects_, e); }
void RenderService::Register(Camera* c) { AddToList(cameras_, c); }
void RenderService::Unregister(Camera* c) { RemoveFromList(cameras_, c); }
void RenderService::Register(DirectionalLight* l) { AddToList(lights_, l); }
void RenderService::Unregister(DirectionalLight* l) { RemoveFromList(lights_, l); }

Camera* RenderService::MainCamera() const {
  for (Camera* camera : cameras_)
    if (camera->Object().CompareTag("MainCamera")) return camera;
  return cameras_.empty() ? nullptr : cameras_.front();
}

// --- The frame ---------------------------------------------------------------------------------------

void RenderService::PushCameraAndLight() {
  if (device_) server_->SetTargetSize(device_->Width(), device_->Height());
  if (Camera* camera = MainCamera()) camera->Push(*server_);
  if (DirectionalLight* light = MainLight()) light->Push(*server_);
}

void RenderService::PushFrame() {
  for (MeshRenderer* renderer : meshes_) renderer->PushTransform(*server_);
  for (SpriteRenderer* sprite : sprites_) sprite->Push(*server_);
  ParticleSystem& particles = server_->Particles();
  for (ParticleEffect* effect : effects_) effect->PushTransform(particles);
  PushCameraAndLight();
}

void RenderService::DeliverFinishedEffects() {
  // Copy the ids first: destroying an object removes its emitter, which may touch the finished list.
  finishedScratch_.clear();
  for (const ParticleFinished& f : server_->Particles().Finished())
    finishedScratch_.push_back(Unpack<ComponentId>(f.userData));
  for (ComponentId id : finishedScratch_)
    if (auto* effect = dynamic_cast<ParticleEffect*>(engine_.Resolve(id))) effect->Finished();
}

void RenderService::OnLateFrame() {
  if (nothingDrawn_ && !device_) {
    // Effects still follow their objects: their emitters' state is kept headless too.
    ParticleSystem& particles = server_->Particles();
    for (ParticleEffect* effect : effects_) effect->PushTransform(particles);
  } else {
    PushFrame();
  }
  server_->Particles().Step(engine_.Time().deltaTime);
  DeliverFinishedEffects();
}

}  // namespace shackle
