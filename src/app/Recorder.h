// --record: writes what the player (or the bot) does in a run as a scenario file the runner reads
// back, so one small file replays the run headless to the same trace, or in a window to watch it.
//
// The file begins with what the run found in the world (all at t = 0): the seed, the screen its
// points count in, the local clock, the saved progress, the channel settings, whether ads were ready
// and how they show, and the remote configuration. Then every input in game time, on the frame it reached the game: the
// stick (keys, gamepad, the bot) when it changes, pointer presses, moves while held and releases at
// their pixel (a press on a button also names the button's operation), keys, and focus changes; and
// last a quit at the moment the run ended. Each line is flushed as it is written, so a crash or a kill
// leaves the file readable up to that moment.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Core.h"

namespace shackle {

class Recorder {
 public:
  // Opens (and empties) the file; null with a one-line reason when it cannot be opened.
  static std::unique_ptr<Recorder> Open(const std::string& path, std::string& error);
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // After the store and the outside services are in place, before any scenario line runs and before
  // the first scene loads: the head lines. From here on the run reads the local clock moving on with
  // game time from this moment, as its replay will. adCards: full-screen ads show as cards counting
  // down (windowed play) rather than answering at once.
  void Start(Engine& engine, uint64_t seed, Vector2 screen, bool adCards);
  // Before each frame, once every input for it is in: what changed since the frame before.
  void BeforeFrame();
  // The run ends now: a quit line at this moment. Nothing is written after it.
  void Finish();

 private:
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  explicit Recorder(std::FILE* file) : file_(file) {}
  void Write(const std::string& action);
  void WriteHead(uint64_t seed, Vector2 screen, bool adCards);
  void WritePointer();

  std::unique_ptr<std::FILE, CloseFile> file_;
  Engine* engine_ = nullptr;
  bool finished_ = false;
  // The input as the last frame got it.
  Vector2 stick_;
  bool held_ = false;
  Vector2 pointer_;
  bool focused_ = true;
};

}  // namespace shackle
