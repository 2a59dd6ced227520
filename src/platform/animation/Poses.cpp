// The pose library: per pose, keyframe tracks of part rotations and positions over the normalised
// time of a state, read from assets/animation/poses.json and sampled by CharacterPose.
#include <algorithm>

#include "platform/animation/Animation.h"
#include "platform/animation/DataErrors.h"
#include "platform/data/Data.h"

namespace shackle {

// Linear interpolation between neighbouring keys, held at the first and last value outside their
// times. The keys must be sorted by time, which ReadKeys enforces. No keys gives a default
// Vector3, which is what CharacterPose gets as the position of a part that has only rotation keys.
Vector3 SampleKeys(const std::vector<PoseKey>& keys, float t) {
  if (keys.empty()) return {};
  if (t <= keys.front().t) return keys.front().value;
  if (t >= keys.back().t) return keys.back().value;
  // Poses have a handful of keys: a straight scan beats anything cleverer.
  for (size_t i = 1; i < keys.size(); ++i) {
    // The first key at or after t closes the segment. With keys at 0, 0.5 and 1, t = 0.6 stops at
    // the last one and blends (0.6 - 0.5) / 0.5 = 0.2 of the way from the middle value.
    if (t <= keys[i].t) {
      const PoseKey& a = keys[i - 1];
      const PoseKey& b = keys[i];
      float span = b.t - a.t;
      // Increasing times can still lie closer together than kEpsilon; the later value is then
      // taken instead of dividing by a tiny span.
      return span > kEpsilon ? LerpUnclamped(a.value, b.value, (t - a.t) / span) : b.value;
    }
  }
  return keys.back().value;
}

namespace {

// [[t, x, y, z], ...] with t in 0..1, strictly increasing.
bool ReadKeys(const DataNode& n, std::vector<PoseKey>& keys, DataErrors& errors) {
  // Stops at the first bad key. Read ignores the result and relies on the recorded error.
  if (!n.IsArray() || n.items.empty()) {
    errors.Fail(n.line, "expected an array of keys [t, x, y, z]");
    return false;
  }
  for (const DataNode& k : n.items) {
    // The array and size tests run first, so the four indexed reads below cannot go out of range.
    bool shaped = k.IsArray() && k.items.size() == 4 &&
                  std::all_of(k.items.begin(), k.items.end(), [](const DataNode& v) { return v.IsNumber(); });
    if (!shaped) {
      errors.Fail(k.line, "a key is [t, x, y, z]: four numbers");
      return false;
    }
    PoseKey key{float(k.items[0].number),
                {float(k.items[1].number), float(k.items[2].number), float(k.items[3].number)}};
    if (key.t < 0.0f || key.t > 1.0f) {
      errors.Fail(k.line, "a key's time is normalised, 0 to 1");
      return false;
    }
    // Equal times are refused too, since SampleKeys needs a strict order to find its segment.
    if (!keys.empty() && key.t <= keys.back().t) {
      errors.Fail(k.line, "key times must increase");
      return false;
    }
    keys.push_back(key);
  }
  return true;
}

}  // namespace

bool PoseLibrary::Read(const DataNode& file, const std::string& fileName, std::string& error) {
  DataErrors errors(fileName);
  // Everything is built in a separate library, so a failed read leaves this one unchanged.
  PoseLibrary read;
  const DataNode* poses = file.IsObject() ? file.Member("poses") : nullptr;
  if (!poses || !poses->IsObject()) {
    errors.Fail(file.line, "expected {\"poses\": {NAME: {PART: {\"rotation\": [...], \"position\": [...]}}}}");
  } else {
    for (const auto& [key, value] : file.members)
      if (key != "poses") errors.Fail(value.line, "unknown key \"" + key + "\"");
    for (const auto& [poseName, poseNode] : poses->members) {
      if (!poseNode.IsObject()) {
        errors.Fail(poseNode.line, "pose \"" + poseName + "\" is an object of parts");
        continue;
      }
      Pose pose;
      pose.name = poseName;
      for (const auto& [partName, partNode] : poseNode.members) {
        if (!partNode.IsObject()) {
          errors.Fail(partNode.line, "part \"" + partName + "\" is an object with \"rotation\" and/or \"position\"");
          continue;
        }
        PoseTrack track;
        // Parts are numbered by first appearance across all poses, and poses share the numbers.
        // CharacterPose keeps them as bone ids, so reading another file can make already bound ids
        // point at other parts.
        int partIndex = read.FindPart(partName);
        if (partIndex < 0) {
          partIndex = int(read.partNames_.size());
          read.partNames_.push_back(partName);
        }
        track.part = partIndex;
        for (const auto& [channel, keys] : partNode.members) {
          if (channel == "rotation") ReadKeys(keys, track.rotation, errors);
          else if (channel == "position") ReadKeys(keys, track.position, errors);
          else errors.Fail(keys.line, "unknown key \"" + channel + "\" (a part has \"rotation\" and \"position\")");
        }
        pose.tracks.push_back(std::move(track));
      }
      // Taken before the push, so the size is the index the pose is about to get.
      read.byName_[poseName] = read.poses_.size();
      read.poses_.push_back(std::move(pose));
    }
  }
  if (!errors.Finish()) {
    error = errors.Text();
    return false;
  }
  // Must wait until every pose is read, because the part list grows until then. If the first pose
  // has only "Head" and a later one adds "Arm", the first pose's table is [0, -1]. CharacterPose
  // indexes it by bone id without a range check, so it must cover all parts.
  for (Pose& pose : read.poses_) {
    pose.trackOfPart.assign(read.partNames_.size(), -1);
    for (size_t i = 0; i < pose.tracks.size(); ++i) pose.trackOfPart[size_t(pose.tracks[i].part)] = int(i);
  }
  *this = std::move(read);
  return true;
}

bool PoseLibrary::Load(const std::string& path, std::string& error) {
  DataNode file;
  if (!ReadDataFile(path, file, error)) return false;
  return Read(file, path, error);
}

// The pointer leads into this library's own storage, so it must not be kept across a successful
// Read. An unknown name gives null, which CharacterPose treats as a pose without tracks.
const Pose* PoseLibrary::Find(std::string_view poseName) const {
  auto it = byName_.find(std::string(poseName));
  return it == byName_.end() ? nullptr : &poses_[it->second];
}

int PoseLibrary::FindPart(std::string_view partName) const {
  for (size_t i = 0; i < partNames_.size(); ++i)
    if (partNames_[i] == partName) return int(i);
  return -1;
}

std::vector<std::string> PoseLibrary::PoseNames() const {
  std::vector<std::string> names;
  for (const Pose& p : poses_) names.push_back(p.name);
  return names;
}

}  // namespace shackle
