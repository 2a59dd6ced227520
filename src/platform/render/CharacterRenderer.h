// A character drawn as several primitive parts, each a child object (at any depth) carrying a
// MeshRenderer; a part is named by its object's name. Parts are shown and hidden by name (outfits,
// disguise looks, armour pieces) and coloured one by one or all together (uniforms in black or red).
// Several objects may share a name: they act as one part (both boots, a set of armour plates).
// An outfit is data: `OutfitParts[i]` takes `OutfitColors[i]` when the character is created, so one
// figure serves every outfit template.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Core.h"
#include "platform/render/MeshRenderer.h"

namespace shackle {

class CharacterRenderer : public Component {
 public:
  std::vector<std::string> OutfitParts;
  std::vector<Color> OutfitColors;

  // Shows or hides every part of that name; false when the character has no such part.
  bool ShowPart(std::string_view name, bool shown);
  // The part's own active flag (its first object of that name); false when there is none.
  bool IsPartShown(std::string_view name) const;
  bool HasPart(std::string_view name) const;
  // Names of the parts in hierarchy order, each once.
  std::vector<std::string> PartNames() const;
  // Colours every renderer of the named part; false when there is no such part.
  bool SetPartColor(std::string_view name, Color color);
  // Colours every part.
  void SetColor(Color color);
  // Tints every part over its own colour (white: each part's own colour again).
  void SetTint(Color tint);
  // The colour of the part's first renderer (white when there is no such part).
  Color PartColor(std::string_view name) const;

  // Adds the parts of a plain figure about 1.8 units tall standing on its object's origin: "Legs",
  // "Body", "Head", "ArmL", "ArmR" (the names the pose rig uses). Returns the renderers in that order.
  static std::vector<MeshRenderer*> BuildFigure(SceneObject& root, Color body, Color skin);

  void OnCreate() override;

  static void Describe(ClassBuilder<CharacterRenderer>& c) {
    SHACKLE_FIELD(c, OutfitParts);
    SHACKLE_FIELD(c, OutfitColors);
  }

 private:
  // Calls fn(SceneObject&) for each descendant that carries a MeshRenderer and is named `name`
  // (every part when name is empty).
  template <class Fn>
  static void ForEachPart(const SceneObject& object, std::string_view name, Fn&& fn);
};

}  // namespace shackle
