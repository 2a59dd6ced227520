// The AudioSource component: an object's own source on the audio server, made when the object first
// comes on, stopped when the object is switched off, released with the object.
#include "platform/audio/AudioService.h"

namespace shackle {

// A copy (a template instantiated, a live object cloned) takes the fields, never the server source.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      Clip(other.Clip),
      Volume(other.Volume),
      Pitch(other.Pitch),
      Loop(other.Loop),
      Mute(other.Mute),
      PlayOnCreate(other.PlayOnCreate) {}

AudioSource::~AudioSource() { Release(); }

bool AudioSource::CanSound() const {
  if (!IsAttached() || !Enabled()) return false;
  const SceneObject& object = Object();
  return object.IsLive() && !object.IsDestroying() && object.ActiveInHierarchy();
}

SourceId AudioSource::EnsureSource() {
  if (id_) return id_;
  if (!CanSound()) return SourceId{};
  service_ = &GetEngine().Service<AudioService>();
  id_ = service_->CreateSource(*this);
  return id_;
}

void AudioSource::Release() {
  if (service_) service_->ReleaseSource(*this);
}

void AudioSource::Push() {
  AudioWorld& world = service_->World();
  if (world.Clip(id_) != Clip.Get()) world.SetClip(id_, Clip.Get());  // a new clip stops the old one
  world.SetVolume(id_, Volume);
  world.SetPitch(id_, Pitch);
  world.SetLoop(id_, Loop);
  world.SetMute(id_, Mute);
}

void AudioSource::Play() {
  // A switched-off source stays silent, as it would be stopped the moment it was hidden.
  if (!CanSound() || !EnsureSource()) return;
  service_->CatchUp();  // the clip counts from this frame's time
  Push();
  service_->World().Play(id_);
}

void AudioSource::PlayOneShot(const AudioClipRef& clip, float volumeScale) {
  if (!clip || !CanSound() || !EnsureSource()) return;
  service_->CatchUp();
  Push();
  service_->World().PlayOneShot(id_, clip.Get(), volumeScale);
}

// Each call first brings the server up to this frame's clock, so it answers as of now.
AudioWorld* AudioSource::CaughtUpWorld() const {
  if (!id_) return nullptr;
  service_->CatchUp();
  return &service_->World();
}

void AudioSource::Stop() {
  if (AudioWorld* world = CaughtUpWorld()) world->Stop(id_);
}

void AudioSource::Pause() {
  if (AudioWorld* world = CaughtUpWorld()) world->Pause(id_);
}

void AudioSource::UnPause() {
  if (AudioWorld* world = CaughtUpWorld()) world->UnPause(id_);
}

bool AudioSource::IsPaused() const {
  AudioWorld* world = CaughtUpWorld();
  return world && world->IsPaused(id_);
}

bool AudioSource::IsPlaying() const {
  AudioWorld* world = CaughtUpWorld();
  return world && world->IsPlaying(id_);
}

double AudioSource::Time() const {
  AudioWorld* world = CaughtUpWorld();
  return world ? world->Time(id_) : 0.0;
}

void AudioSource::OnShown() {
  // Made as the object comes on rather than at its first sound, which may come in play (a door opening),
  // where nothing should allocate.
  EnsureSource();
  if (PlayOnCreate && Clip) Play();
}

void AudioSource::OnHidden() { Stop(); }

void AudioSource::OnDestroy() { Release(); }

SHACKLE_COMPONENT(AudioSource)

}  // namespace shackle
