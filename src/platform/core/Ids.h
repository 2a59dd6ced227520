// Generation-checked identifiers for scene objects and components. An id names a slot and the
// generation the slot had when the id was handed out: once the slot is reused, the old id is stale and
// reads as absent instead of reaching the new occupant. Zero (generation 0) means "none".
#pragma once

#include <cstdint>
#include <functional>

namespace shackle {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const ObjectId&) const = default;
};

struct ComponentId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const ComponentId&) const = default;
};

}  // namespace shackle

template <>
struct std::hash<shackle::ObjectId> {
  size_t operator()(const shackle::ObjectId& id) const noexcept {
    return std::hash<uint64_t>()((uint64_t(id.generation) << 32) | id.index);
  }
};
template <>
struct std::hash<shackle::ComponentId> {
  size_t operator()(const shackle::ComponentId& id) const noexcept {
    return std::hash<uint64_t>()((uint64_t(id.generation) << 32) | id.index);
  }
};
