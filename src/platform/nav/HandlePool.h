// Generation-checked slots behind the navigation handles: a handle packs the slot (low 16 bits, plus
// one so that 0 means none) and the slot's generation (high 16 bits), so a handle kept after its
// agent or obstacle was removed is recognised as stale instead of reaching a reused slot.
#pragma once

#include <cstdint>
#include <vector>

namespace shackle::nav {

template <typename T>
class HandlePool {
 public:
  static constexpr uint32_t kMaxSlots = 0xFFFF;

  // Stores value and returns its handle, or 0 when every slot is taken.
  uint32_t Add(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.used = true;
    ++count_;
    return (static_cast<uint32_t>(slot.generation) << 16) | (index + 1);
  }

  T* Get(uint32_t handle) {
    uint32_t low = handle & 0xFFFF;
    if (low == 0 || low > slots_.size()) return nullptr;
    Slot& slot = slots_[low - 1];
    if (!slot.used || slot.generation != (handle >> 16)) return nullptr;
    return &slot.value;
  }
  const T* Get(uint32_t handle) const { return const_cast<HandlePool*>(this)->Get(handle); }

  bool Remove(uint32_t handle) {
    if (!Get(handle)) return false;
    uint32_t index = (handle & 0xFFFF) - 1;
    Slot& slot = slots_[index];
    slot.used = false;
    slot.value = T{};
    // Generation 0 is skipped so that no live handle ever equals a bare slot number.
    slot.generation = slot.generation + 1 == 0x10000 ? 1 : slot.generation + 1;
    free_.push_back(index);
    --count_;
    return true;
  }

  // Calls f(handle, value) for every live entry in slot order, which keeps updates deterministic.
  template <typename F>
  void ForEach(F&& f) {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
      Slot& slot = slots_[i];
      if (slot.used) f((static_cast<uint32_t>(slot.generation) << 16) | (i + 1), slot.value);
    }
  }

  int Count() const { return count_; }

 private:
  struct Slot {
    T value{};
    uint32_t generation = 1;
    bool used = false;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  int count_ = 0;
};

}  // namespace shackle::nav
