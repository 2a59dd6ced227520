// The engine service of sound: owns the clip library and the audio server, pushes the sources' fields
// to the server and advances it once a frame; clip lookups for code and data; the sound setting.
#include "platform/audio/AudioService.h"

#include <cassert>

#include "platform/store/SavedProgress.h"

namespace shackle {

AudioService::AudioService(Engine& engine) : engine_(engine), world_(std::make_unique<AudioWorld>()) {}

AudioService::~AudioService() {
  // Objects go before services, so every source has normally been released by now; any left over
  // must not reach back into a service that is gone.
  for (AudioSource* source : sources_) {
    source->service_ = nullptr;
    source->id_ = SourceId{};
    source->serviceIndex_ = SIZE_MAX;
  }
}

void AudioService::SetClipFolder(std::string folder) {
  clipFolder_ = std::move(folder);
  clips_.reset();
}

ClipLibrary& AudioService::Clips() {
  if (!clips_) clips_ = std::make_unique<ClipLibrary>(clipFolder_);
  return *clips_;
}

AudioClipRef AudioService::FindClip(std::string_view path) {
  return AudioClipRef(std::string(path), Clips().Find(path));
}

bool AudioService::OpenOutput() { return world_->OpenOutput(); }
void AudioService::CloseOutput() { world_->CloseOutput(); }

void AudioService::SetMasterMute(bool mute) {
  bool changed = mute != masterMute_;
  masterMute_ = mute;
  ApplyMasterVolume();
  if (changed && muteListener_) muteListener_(mute);
}

void AudioService::SetMasterVolume(float volume) {
  masterVolume_ = Clamp(volume, 0.0f, 1.0f);
  ApplyMasterVolume();
}

void AudioService::ApplyMasterVolume() { world_->SetMasterVolume(masterMute_ ? 0.0f : masterVolume_); }

SourceId AudioService::CreateSource(AudioSource& source) {
  // Events carry the component's id, so a source destroyed before its event is read resolves to none.
  SourceId id = world_->CreateSource(Pack(source.Id()));
  source.serviceIndex_ = sources_.size();
  sources_.push_back(&source);
  return id;
}

void AudioService::ReleaseSource(AudioSource& source) {
  world_->DestroySource(source.id_);
  std::size_t index = source.serviceIndex_;
  if (index < sources_.size() && sources_[index] == &source) {
    sources_[index] = sources_.back();
    sources_[index]->serviceIndex_ = index;
    sources_.pop_back();
  }
  source.id_ = SourceId{};
  source.serviceIndex_ = SIZE_MAX;
  source.service_ = nullptr;
}

void AudioService::PushFields() {
  for (AudioSource* source : sources_) source->Push();
}

void AudioService::CatchUp() {
  const Clock& clock = engine_.Time();
  if (caughtUpFrame_ == clock.frameCount) return;
  caughtUpFrame_ = clock.frameCount;
  // Fields changed since the last hand-over (a pitch set late last frame) apply to this frame's time.
  PushFields();
  world_->Advance(clock.unscaledDeltaTime);
  finished_.clear();
  for (const AudioEvent& event : world_->Events()) {
    if (event.type != AudioEventType::Finished) continue;
    if (auto* source = dynamic_cast<AudioSource*>(engine_.Resolve(Unpack<ComponentId>(event.userData))))
      finished_.push_back(Ref<AudioSource>(source));
  }
}

void AudioService::OnLateFrame() {
  CatchUp();
  PushFields();
  world_->Advance(0.0);  // publishes without moving the clock; the frame's Finished stay in finished_
}

void FollowSoundSetting(AudioSource& source, int defaultSound) {
  assert(source.IsAttached());
  int sound = Saved(source.GetEngine()).GetInt("Sound", defaultSound);
  if (sound == 0)
    source.Mute = true;
  else if (sound == 1)
    source.Mute = false;
}

AudioClipRef LoadClip(Engine& engine, std::string_view path) { return engine.Service<AudioService>().FindClip(path); }

bool FieldCodec<AudioClipRef>::Read(const DataNode& n, AudioClipRef& v, LoadContext& ctx, std::string& e) {
  if (n.IsNull()) {
    v = AudioClipRef();
    return true;
  }
  if (!detail::ExpectKind(n, DataNode::Kind::String, e)) return false;
  AudioService& audio = ctx.GetEngine().Service<AudioService>();
  AudioClipRef clip = audio.FindClip(n.text);
  if (!clip) {
    if (audio.Clips().RecipeFor(n.text).empty())
      e = "no sound clip \"" + n.text + "\" in " + audio.ClipFolder() + "/clips.json";
    else
      e = "sound clip \"" + n.text + "\" could not be made from " + audio.Clips().RecipeFor(n.text);
    return false;
  }
  v = std::move(clip);
  return true;
}

}  // namespace shackle
