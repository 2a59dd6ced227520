// What the prisoner reads of the level hub. The hub lives in the level folder, above this one, so the
// prisoner cannot include it: a hub that derives from PrisonerHub answers directly; otherwise the
// prisoner keeps its own record (play started when its PlayGame call went through, the level lost while
// he is caught). Calls to the hub go by operation name.
#pragma once

#include <string_view>

#include "platform/core/Registry.h"

namespace shackle {

class Engine;
class SceneObject;

class PrisonerHub {
 public:
  virtual ~PrisonerHub() = default;
  // Play has started (the hub's StartGame).
  virtual bool LevelStarted() const = 0;
  // The prisoner has been caught and the loss is running (the hub's Lose).
  virtual bool LevelLost() const = 0;
};

namespace hub {

// The object tagged "MainGame", or null.
SceneObject* Find(Engine& engine);
// The hub's own answers, when its role implements PrisonerHub.
PrisonerHub* State(SceneObject* hub);
// Calls an operation on the first role of the hub that has it; false when none has (or no hub).
bool Call(SceneObject* hub, std::string_view operation, const OperationArgument& argument = {});
// Sets a bool field of the hub's role by name (CountMoney); false when no role has that field.
bool SetFlag(SceneObject* hub, std::string_view field, bool value);

}  // namespace hub
}  // namespace shackle
