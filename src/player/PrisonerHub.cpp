// Reaching the level hub from the prisoner: by tag, by operation name and by field name.
#include "player/PrisonerHub.h"

#include "platform/core/DataNode.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace shackle::hub {

namespace {

// Field writes here carry plain values only, so nothing needs resolving.
class ValueOnly : public LoadContext {
 public:
  explicit ValueOnly(Engine& engine) : engine_(engine) {}
  SceneObject* ResolveObject(const std::string&, std::string& error) override {
    error = "no references here";
    return nullptr;
  }
  SceneObject* ResolveTemplate(const std::string&, std::string& error) override {
    error = "no references here";
    return nullptr;
  }
  Engine& GetEngine() override { return engine_; }

 private:
  Engine& engine_;
};

}  // namespace

SceneObject* Find(Engine& engine) { return engine.FindWithTag("MainGame"); }

PrisonerHub* State(SceneObject* hub) {
  if (!hub) return nullptr;
  for (const auto& component : hub->Components())
    if (auto* state = dynamic_cast<PrisonerHub*>(component.get())) return state;
  return nullptr;
}

bool Call(SceneObject* hub, std::string_view operation, const OperationArgument& argument) {
  if (!hub) return false;
  for (const auto& component : hub->Components())
    if (CallOperation(*component, operation, argument)) return true;
  return false;
}

bool SetFlag(SceneObject* hub, std::string_view field, bool value) {
  if (!hub) return false;
  DataNode node;
  node.kind = DataNode::Kind::Bool;
  node.boolean = value;
  ValueOnly context(hub->GetEngine());
  for (const auto& component : hub->Components()) {
    const FieldInfo* info = component->Class().FindField(field);
    if (!info || info->typeName != "bool") continue;
    std::string error;
    if (info->read(*component, node, context, error)) return true;
  }
  return false;
}

}  // namespace shackle::hub
