// Feeds the mixer to the sound card through SDL2's audio callback. The callback runs on SDL's audio
// thread and touches only the mixer, whose mutex guards the hand-over from the game thread.
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>

#include "platform/audio/Mixer.h"

namespace shackle {

namespace {

struct CallbackData {
  Mixer* mixer;
  int channels;
};

void FillDeviceBuffer(void* userData, Uint8* stream, int bytes) {
  auto* data = static_cast<CallbackData*>(userData);
  int frames = bytes / int(sizeof(float) * data->channels);
  data->mixer->Render(reinterpret_cast<float*>(stream), frames, data->channels);
}

// ALSA's library prints a screenful of its own lines for every card it looks for and cannot find;
// SDL's error (kept in `error` below) already says in one line that there is no device.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool OpenDevice(MixerOutput& output, const AudioOutputSettings& settings, std::string& error) {
  if (output.device != 0) return true;
  // SDL counts subsystem starts, so each world starts and quits its own; a driver asked for by name
  // wins over the environment's SDL_AUDIODRIVER, and only applies to whoever starts audio first.
  bool chooseDriver = settings.driver != nullptr && SDL_WasInit(SDL_INIT_AUDIO) == 0;
  if (chooseDriver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, settings.driver, SDL_HINT_OVERRIDE);
  // SDL opens the same libasound, so its probing stays quiet too.
  snd_lib_error_set_handler(QuietAlsa);
  int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (chooseDriver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (started != 0) {
    error = std::string("audio: no sound system: ") + SDL_GetError();
    return false;
  }
  output.sdlStarted = true;
  auto* data = new CallbackData{&output.mixer, settings.channels == 1 ? 1 : 2};
  SDL_AudioSpec want{};
  want.freq = output.mixer.Rate();
  want.format = AUDIO_F32SYS;
  want.channels = Uint8(data->channels);
  want.samples = Uint16(std::clamp(settings.bufferFrames, 64, 8192));
  want.callback = FillDeviceBuffer;
  want.userdata = data;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the card wants, so the mixer's rate stays the
  // clock's rate and a mixed frame is always 1/rate seconds.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    error = std::string("audio: no sound device: ") + SDL_GetError();
    delete data;
    if (output.sdlStarted) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      output.sdlStarted = false;
    }
    return false;
  }
  output.device = device;
  output.callbackData = data;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseDevice(MixerOutput& output) {
  if (output.device != 0) {
    SDL_CloseAudioDevice(output.device);  // waits for the callback to return
    output.device = 0;
  }
  delete static_cast<CallbackData*>(output.callbackData);
  output.callbackData = nullptr;
  if (output.sdlStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.sdlStarted = false;
  }
}

}  // namespace shackle
