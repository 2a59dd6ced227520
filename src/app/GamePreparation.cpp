// The part of a launch that runs beside the opening of its window.
#include "app/GamePreparation.h"

#include <thread>

#include "app/GameAssets.h"
#include "app/StartClock.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Ui.h"

namespace shackle {

bool PrepareGame(Engine& engine, const std::string& assetsDir, const std::string& dataDir, BesideClock& clock,
                 std::string& error) {
  // Scenes, layouts and templates, sound clips, navigation and physics settings, animation controllers.
  if (!LoadGameAssets(engine, assetsDir, error)) return false;
  // Clips synthesized by an earlier run are read back from the data folder: a launch then spends
  // milliseconds on sound instead of a fifth of a second. They are made after the first frame.
  engine.Service<AudioService>().Clips().SetCacheFolder(dataDir + "/clips");
  engine.Service<RenderService>().SetAssetsFolder(assetsDir);
  UiService& ui = engine.Service<UiService>();
  ui.SetAssetsFolder(assetsDir);
  // The interface's sprites drawn by an earlier run are read back from the data folder too.
  ui.SetSpriteCacheFolder(dataDir + "/sprites");
  clock.Mark("assets");
  // The loading screen's pictures and text are read (or, at a first launch, drawn) on a thread of
  // their own while the scenes are checked: the sprites and the font are the interface's alone, and
  // the check builds engine objects that never look at them.
  BesideClock pictureClock;
  std::jthread pictures([&ui, &pictureClock] {
    pictureClock = BesideClock();
    ui.Sprites();
    ui.Fonts();
    pictureClock.Mark("interface");
  });
  // Every scene the build lists is read now, once everything its fields name (sounds, effects,
  // settings) is known: a fault in any scene, layout or template stops the run here with its file and
  // line instead of leaving a player in an empty level later. A launch of the same build on the same
  // files as an earlier one that passed skips the work (a stamp in the data folder says so).
  const bool checked = CheckScenesOnce(engine, assetsDir, dataDir + "/checked", error);
  clock.Mark("check");
  pictures.join();
  clock.Add(pictureClock);
  if (!checked) return false;
  // Their textures go to the renderer's server, which the check may have used too. (This stage's
  // wall time also holds any wait for the pictures' thread.)
  ui.PrepareTextures();
  clock.Mark("textures");
  return true;
}

}  // namespace shackle
