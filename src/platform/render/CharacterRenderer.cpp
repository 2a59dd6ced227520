// CharacterRenderer: parts are found by walking the object's children each call, so parts added, removed
// or renamed at run time need no bookkeeping (a character has a dozen parts at most).
#include "platform/render/CharacterRenderer.h"

#include <algorithm>

namespace shackle {

// Walks the tree depth first, parent before children and siblings in child order, so "first" in
// the by-name getters means first in this order. The starting object itself is never tested.
template <class Fn>
void CharacterRenderer::ForEachPart(const SceneObject& object, std::string_view name, Fn&& fn) {
  for (SceneObject* child : object.Children()) {
    if ((name.empty() || child->Name() == name) && child->GetComponent<MeshRenderer>()) fn(*child);
    // Recursion sits outside the test, so parts are also found below matches and below plain
    // grouping objects. Passing fn as an lvalue lets every level update the caller's same captured
    // variables.
    ForEachPart(*child, name, fn);
  }
}

bool CharacterRenderer::ShowPart(std::string_view name, bool shown) {
  bool found = false;
  // An empty name means every part to ForEachPart; without this return, ShowPart("", false) would
  // hide the whole figure.
  if (name.empty()) return false;
  ForEachPart(Object(), name, [&](SceneObject& part) {
    part.SetActive(shown);
    found = true;
  });
  return found;
}

bool CharacterRenderer::IsPartShown(std::string_view name) const {
  bool found = false, shown = false;
  if (name.empty()) return false;
  ForEachPart(Object(), name, [&](SceneObject& part) {
    // The walk cannot stop early, so found keeps later namesakes from overwriting the first
    // answer: with boots shown then hidden, the result is true.
    if (!found) shown = part.ActiveSelf();
    found = true;
  });
  return shown;
}

bool CharacterRenderer::HasPart(std::string_view name) const {
  bool found = false;
  if (!name.empty()) ForEachPart(Object(), name, [&](SceneObject&) { found = true; });
  return found;
}

std::vector<std::string> CharacterRenderer::PartNames() const {
  std::vector<std::string> names;
  ForEachPart(Object(), {}, [&](SceneObject& part) {
    // Parts named Legs, Boot, Boot give Legs, Boot.
    if (std::find(names.begin(), names.end(), part.Name()) == names.end()) names.push_back(part.Name());
  });
  return names;
}

bool CharacterRenderer::SetPartColor(std::string_view name, Color color) {
  bool found = false;
  if (name.empty()) return false;
  ForEachPart(Object(), name, [&](SceneObject& part) {
    // The walk only checks that one MeshRenderer exists; an object may carry several, and all take
    // the colour.
    for (MeshRenderer* renderer : part.GetComponents<MeshRenderer>()) renderer->SetColor(color);
    found = true;
  });
  return found;
}

void CharacterRenderer::SetColor(Color color) {
  ForEachPart(Object(), {}, [&](SceneObject& part) {
    for (MeshRenderer* renderer : part.GetComponents<MeshRenderer>()) renderer->SetColor(color);
  });
}

void CharacterRenderer::SetTint(Color tint) {
  ForEachPart(Object(), {}, [&](SceneObject& part) {
    for (MeshRenderer* renderer : part.GetComponents<MeshRenderer>()) renderer->SetTint(tint);
  });
}

Color CharacterRenderer::PartColor(std::string_view name) const {
  Color color = Color::White();
  bool found = false;
  if (!name.empty())
    ForEachPart(Object(), name, [&](SceneObject& part) {
      // No null check is needed: ForEachPart passes only objects that have a MeshRenderer.
      if (!found) color = part.GetComponent<MeshRenderer>()->Color();
      found = true;
    });
  return color;
}

std::vector<MeshRenderer*> CharacterRenderer::BuildFigure(SceneObject& root, Color body, Color skin) {
  struct PartShape {
    const char* name;
    PrimitiveMesh mesh;
    // Position is the centre: Legs, 2 * 0.4 = 0.8 tall at y 0.4, span 0 to 0.8, and Body spans 0.7
    // to 1.4, overlapping them.
    Vector3 position, size;
    bool isSkin;
  };
  // Proportions of a sturdy cartoon figure; the capsule and cylinder are 2 units tall at scale 1.
  static const PartShape kParts[] = {
      {"Legs", PrimitiveMesh::Cylinder, {0, 0.4f, 0}, {0.42f, 0.4f, 0.3f}, false},
      {"Body", PrimitiveMesh::Capsule, {0, 1.05f, 0}, {0.55f, 0.35f, 0.4f}, false},
      {"Head", PrimitiveMesh::Sphere, {0, 1.58f, 0}, {0.38f, 0.38f, 0.38f}, true},
      {"ArmL", PrimitiveMesh::Capsule, {-0.36f, 1.05f, 0}, {0.14f, 0.3f, 0.14f}, true},
      {"ArmR", PrimitiveMesh::Capsule, {0.36f, 1.05f, 0}, {0.14f, 0.3f, 0.14f}, true},
  };
  std::vector<MeshRenderer*> renderers;
  Engine& engine = root.GetEngine();
  for (const PartShape& shape : kParts) {
    // Parts are made live or as prototypes to match their root.
    SceneObject& part = root.IsLive() ? engine.CreateObject(shape.name, &root) : engine.CreatePrototype(shape.name, &root);
    part.SetLocalPosition(shape.position);
    part.SetLocalScale(shape.size);
    auto& renderer = part.AddComponent<MeshRenderer>();
    renderer.SetMesh(shape.mesh);
    renderer.SetColor(shape.isSkin ? skin : body);
    renderers.push_back(&renderer);
  }
  return renderers;
}

void CharacterRenderer::OnCreate() {
  // The shorter list decides: three names with two colours leave the third part as it was. Names
  // matching no part are skipped silently, and a repeated name ends with its last colour.
  const size_t count = std::min(OutfitParts.size(), OutfitColors.size());
  for (size_t i = 0; i < count; ++i) SetPartColor(OutfitParts[i], OutfitColors[i]);
}

SHACKLE_COMPONENT(CharacterRenderer)

}  // namespace shackle
