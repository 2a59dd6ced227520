// One id scheme and one slot pool for everything the engine layer hands out by handle: scene objects and
// components, physics bodies, render instances, navigation agents, audio sources. An id names a slot and
// the generation the slot had when the id was handed out; freeing the slot moves its generation on, so an
// old id reads as absent instead of reaching the slot's next occupant. Generation 0 means "none".
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace shackle {

// A generation-checked id; the tag only keeps one server's ids from being passed to another.
template <class Tag>
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr explicit operator bool() const { return generation != 0; }
  constexpr bool operator==(const Handle&) const = default;
  // Ordered as their packed values, so whatever is sorted by handle sorts the same on every run.
  constexpr std::strong_ordering operator<=>(const Handle& other) const {
    if (generation != other.generation) return generation <=> other.generation;
    return index <=> other.index;
  }
};

// The id as one number, for a user-data field that carries it through another server, and back. Zero
// packs to zero.
template <class Tag>
constexpr uint64_t Pack(Handle<Tag> id) {
  return (uint64_t(id.generation) << 32) | id.index;
}
template <class Id>
constexpr Id Unpack(uint64_t packed) {
  return Id{uint32_t(packed & 0xffffffffu), uint32_t(packed >> 32)};
}

using ObjectId = Handle<struct ObjectTag>;
using ComponentId = Handle<struct ComponentTag>;

// Values in slots addressed by ids of type Id (a Handle). Lookups are an index and a compare; nothing
// allocates except when the slot array grows (the free list grows with it). Freed slots are reused
// last-freed first, which keeps the ids handed out, and so everything ordered by id, the same from run to run.
template <class Id, class T>
class HandlePool {
 public:
  Id Add(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = uint32_t(slots_.size());
      slots_.emplace_back();
      // The free list can never hold more than every slot: give it that room now, while the slots grow,
      // so that removing (a component or a body destroyed in play) never allocates.
      if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.alive = true;
    ++count_;
    return Id{index, slot.generation};
  }

  // Null for none and for a stale id.
  T* Get(Id id) {
    if (id.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[id.index];
    return slot.alive && slot.generation == id.generation ? &slot.value : nullptr;
  }
  const T* Get(Id id) const { return const_cast<HandlePool*>(this)->Get(id); }

  // The live value in a slot, whatever id reached it: for back references that can keep only the slot
  // (a library object's user index). Null for a free slot or one out of range.
  T* AtIndex(uint32_t index) {
    return index < slots_.size() && slots_[index].alive ? &slots_[index].value : nullptr;
  }
  const T* AtIndex(uint32_t index) const { return const_cast<HandlePool*>(this)->AtIndex(index); }

  // False for none and for a stale id. The value is destroyed after the pool is consistent again, so
  // its destructor may use the pool.
  bool Remove(Id id) {
    if (!Get(id)) return false;
    Slot& slot = slots_[id.index];
    [[maybe_unused]] T gone = std::exchange(slot.value, T{});
    slot.alive = false;
    if (++slot.generation == 0) slot.generation = 1;  // a wrapped counter must never hand out "none"
    free_.push_back(id.index);
    --count_;
    return true;
  }

  size_t Count() const { return count_; }

  // Calls fn(Id, T&) for every live value in slot order. fn may remove entries (a slot freed ahead is
  // skipped); adding may move the values, so a fn that adds must not use its reference afterwards.
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].alive) fn(Id{i, slots_[i].generation}, slots_[i].value);
  }
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].alive) fn(Id{i, slots_[i].generation}, slots_[i].value);
  }

 private:
  struct Slot {
    T value{};
    uint32_t generation = 1;
    bool alive = false;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t count_ = 0;
};

}  // namespace shackle

template <class Tag>
struct std::hash<shackle::Handle<Tag>> {
  size_t operator()(const shackle::Handle<Tag>& id) const noexcept { return std::hash<uint64_t>()(shackle::Pack(id)); }
};
