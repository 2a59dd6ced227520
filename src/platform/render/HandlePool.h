// Slots addressed by generation-checked handles, shared by the renderer's and the particles' objects.
// Freed slots are reused with a bumped generation, so an old handle to a reused slot is refused.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace shackle {

template <class T>
class HandlePool {
 public:
  // Returns the new handle's raw value (index + 1 in the low half, generation in the high half).
  uint64_t Add(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.alive = true;
    ++count_;
    return (uint64_t(slot.generation) << 32) | (uint64_t(index) + 1);
  }

  // Null for none, a stale handle or one from another pool's numbering that does not fit.
  T* Get(uint64_t handle) {
    uint32_t low = uint32_t(handle & 0xffffffffu);
    if (low == 0 || low > slots_.size()) return nullptr;
    Slot& slot = slots_[low - 1];
    if (!slot.alive || slot.generation != uint32_t(handle >> 32)) return nullptr;
    return &slot.value;
  }
  const T* Get(uint64_t handle) const { return const_cast<HandlePool*>(this)->Get(handle); }

  bool Remove(uint64_t handle) {
    if (!Get(handle)) return false;
    uint32_t index = uint32_t(handle & 0xffffffffu) - 1;
    Slot& slot = slots_[index];
    slot.alive = false;
    slot.value = T{};
    ++slot.generation;
    free_.push_back(index);
    --count_;
    return true;
  }

  int Count() const { return count_; }

  // Visits live values in slot order: fn(uint64_t handle, T& value).
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].alive) fn((uint64_t(slots_[i].generation) << 32) | (uint64_t(i) + 1), slots_[i].value);
  }
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].alive) fn((uint64_t(slots_[i].generation) << 32) | (uint64_t(i) + 1), slots_[i].value);
  }

 private:
  struct Slot {
    T value{};
    uint32_t generation = 1;
    bool alive = false;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  int count_ = 0;
};

}  // namespace shackle
