// The animation service: controller definitions and the pose library, read from the animation folder
// on first use and shared by every Animator and CharacterPose of the engine.
#include "platform/animation/Animation.h"
#include "platform/core/Log.h"

namespace shackle {

namespace {

// Controller names come from data (a component's "Controller" field): keep them inside the folder.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == ' ' || c == '.';
    if (!ok) return false;
  }
  // Single dots pass, so "door.v2" is accepted while "door..v2" is refused; with no slash allowed
  // either, a name cannot lead out of the folder.
  return name.find("..") == std::string::npos;
}

}  // namespace

AnimationService::AnimationService(Engine&) {}

void AnimationService::SetFolder(std::string folder) {
  folder_ = std::move(folder);
  // A name refused in the old folder may exist in the new one, so it gets another try.
  refused_.clear();
  // Poses already held survive a folder change; only an empty or refused library is read again
  // from the new folder.
  if (!posesLoaded_ || poses_.Size() == 0) {
    posesLoaded_ = false;
    poseError_.clear();
  }
}

std::shared_ptr<const ControllerDefinition> AnimationService::FindController(const std::string& name,
                                                                             std::string& error) {
  // Looked up before the name check, so a definition added in code may have any name. On success
  // `error` is left as it was.
  if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
  std::string why;
  if (auto it = refused_.find(name); it != refused_.end()) {
    why = it->second;
  } else if (!IsPlainName(name)) {
    why = "controller name \"" + name + "\" is not a plain file name in " + folder_;
  } else {
    auto definition = std::make_shared<ControllerDefinition>();
    if (LoadControllerDefinition(folder_ + "/" + name + ".json", *definition, why)) {
      definition->name = name;
      controllers_[name] = definition;
      return definition;
    }
  }
  if (!refused_.count(name)) {
    refused_[name] = why;
    LogError("animation: %s", why.c_str());
  }
  error = why;
  return nullptr;
}

void AnimationService::AddController(ControllerDefinition definition) {
  std::string name = definition.name;
  // Without this an earlier refusal would linger beside the definition. Animators holding the
  // replaced one keep it through their shared pointer.
  refused_.erase(name);
  controllers_[name] = std::make_shared<const ControllerDefinition>(std::move(definition));
}

const PoseLibrary& AnimationService::Poses() {
  if (!posesLoaded_) {
    // Set before loading, so a refused file is not read and logged again on every call.
    posesLoaded_ = true;
    std::string path = folder_ + "/poses.json";
    if (!poses_.Load(path, poseError_)) LogError("animation: %s", poseError_.c_str());
  }
  return poses_;
}

void AnimationService::SetPoses(PoseLibrary poses) {
  poses_ = std::move(poses);
  posesLoaded_ = true;
  poseError_.clear();
}

}  // namespace shackle
