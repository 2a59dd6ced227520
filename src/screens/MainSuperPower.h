// The single-card power offer shown before level 2 (when the remote setting asks for it) in place of
// the equipment screen: the take button equips the card's power for free, tints the card as taken and
// swaps itself for the continue button, which restarts the level with the power on.
#pragma once

#include <string>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class MainGame;

class MainSuperPower : public Component {
 public:
  ObjectRef Card;            // the offered card: its picture (an image) and its animation
  ObjectRef ButtonFree;      // take button
  ObjectRef ButtonContinue;
  Color Color_TurnOff_Card{0.45f, 0.45f, 0.45f, 1};  // tint of a taken card
  Ref<AudioSource> AS;
  AudioClipRef Clip_UI;
  Ref<MainGame> MG;

  // The take button: `NamePower` is the power's saved key ("TORNADO", "CYCLOPS", ...), set to 1.
  void FreeButton(const std::string& NamePower);
  // Reloads the level's scene, which starts the level with the power applied.
  void Continue();

  void OnCreate() override;

  static void Describe(ClassBuilder<MainSuperPower>& c);
};

}  // namespace shackle
