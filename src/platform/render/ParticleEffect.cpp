// ParticleEffect: an emitter of the render service's particle system, made from the recipe on first play
// and tagged with the component's id so the service can tell it when a one-shot is over.
#include "platform/render/ParticleEffect.h"

namespace shackle {

bool ParticleEffect::Play() {
  if (!service_) return false;
  ParticleSystem& particles = service_->Server().Particles();
  if (!particles.IsAlive(emitter_)) {
    const ParticleRecipe* recipe = service_->FindRecipe(Recipe, error_);
    if (!recipe) return false;
    error_.clear();
    emitter_ = particles.CreateEmitter(*recipe, Object().Position(), Object().Rotation());
    particles.SetUserData(emitter_, Pack(Id()));
    if (shapePosition_) particles.SetShapePosition(emitter_, *shapePosition_);
    if (shapeScale_) particles.SetShapeScale(emitter_, *shapeScale_);
    if (startRotation_) particles.SetStartRotation(emitter_, *startRotation_);
    return true;
  }
  particles.SetTransform(emitter_, Object().Position(), Object().Rotation());
  particles.Play(emitter_);
  return true;
}

void ParticleEffect::Stop() {
  if (service_) service_->Server().Particles().Stop(emitter_);
}

bool ParticleEffect::IsPlaying() const {
  if (!service_) return false;
  const ParticleSystem& particles = service_->Server().Particles();
  return particles.IsAlive(emitter_) && (particles.IsEmitting(emitter_) || particles.ParticleCount(emitter_) > 0);
}

int ParticleEffect::ParticleCount() const {
  return service_ ? service_->Server().Particles().ParticleCount(emitter_) : 0;
}

void ParticleEffect::SetShapePosition(Vector3 position) {
  shapePosition_ = position;
  if (service_) service_->Server().Particles().SetShapePosition(emitter_, position);
}

void ParticleEffect::SetShapeScale(Vector3 scale) {
  shapeScale_ = scale;
  if (service_) service_->Server().Particles().SetShapeScale(emitter_, scale);
}

void ParticleEffect::SetStartRotation(float radians) {
  startRotation_ = radians;
  if (service_) service_->Server().Particles().SetStartRotation(emitter_, radians);
}

void ParticleEffect::PushTransform(ParticleSystem& particles) const {
  particles.SetTransform(emitter_, Object().Position(), Object().Rotation());
}

void ParticleEffect::Finished() {
  if (DestroyWhenFinished && !Object().IsDestroying()) GetEngine().Destroy(&Object());
}

void ParticleEffect::DestroyEmitter() {
  if (service_) service_->Server().Particles().DestroyEmitter(emitter_);
  emitter_ = {};
}

void ParticleEffect::OnCreate() { service_ = &GetEngine().Service<RenderService>(); }

void ParticleEffect::OnShown() {
  if (!service_) return;
  service_->Register(this);
  if (PlayOnCreate && !Recipe.empty()) Play();
}

// Code that adds the component sets Recipe after AddComponent has already shown it; such an effect
// starts here, before its first frame.
void ParticleEffect::OnStart() {
  if (service_ && PlayOnCreate && !service_->Server().Particles().IsAlive(emitter_)) Play();
}

// A hidden effect draws nothing and leaves nothing behind to appear when it is shown again.
void ParticleEffect::OnHidden() {
  if (!service_) return;
  service_->Unregister(this);
  DestroyEmitter();
}

void ParticleEffect::OnDestroy() {
  if (!service_) return;
  service_->Unregister(this);
  DestroyEmitter();
  service_ = nullptr;
}

SHACKLE_COMPONENT(ParticleEffect)

}  // namespace shackle
