// The pair table (PairCounts.h).
#include "platform/physics/PairCounts.h"

#include <algorithm>

namespace shackle {

size_t PairCounts::Home(ColliderPair p) const {
  uint64_t h = (uint64_t(p.a.index) << 32 | p.b.index) * 0x9E3779B97F4A7C15ull;
  h ^= (uint64_t(p.a.generation) << 32 | p.b.generation) * 0xC2B2AE3D27D4EB4Full;
  return size_t(h ^ (h >> 29)) & (slots_.size() - 1);
}

void PairCounts::Grow(size_t slots) {
  std::vector<Entry> old = std::move(slots_);
  slots_.assign(slots, Entry{});
  used_ = 0;
  for (const Entry& e : old)
    if (e.used) FindOrAdd(e.pair) = e;
}

void PairCounts::Reserve(size_t pairs) {
  size_t slots = 16;
  while (slots < 2 * pairs) slots *= 2;
  if (slots > slots_.size()) Grow(slots);
}

PairCounts::Entry* PairCounts::Find(ColliderPair p) {
  if (slots_.empty()) return nullptr;
  for (size_t i = Home(p);; i = (i + 1) & (slots_.size() - 1)) {
    Entry& e = slots_[i];
    if (!e.used) return nullptr;
    if (e.pair == p) return &e;
  }
}

PairCounts::Entry& PairCounts::FindOrAdd(ColliderPair p) {
  if (2 * (used_ + 1) > slots_.size()) Grow(std::max<size_t>(16, 2 * slots_.size()));
  for (size_t i = Home(p);; i = (i + 1) & (slots_.size() - 1)) {
    Entry& e = slots_[i];
    if (e.used && e.pair == p) return e;
    if (!e.used) {
      e = Entry{};
      e.pair = p;
      e.used = true;
      ++used_;
      return e;
    }
  }
}

// Removal shifts back the entries after the hole that would no longer be found past it, so no probe
// chain ever breaks and no tombstones pile up.
void PairCounts::Erase(ColliderPair p) {
  Entry* found = Find(p);
  if (!found) return;
  const size_t mask = slots_.size() - 1;
  size_t hole = size_t(found - slots_.data());
  for (size_t i = (hole + 1) & mask; slots_[i].used; i = (i + 1) & mask) {
    size_t home = Home(slots_[i].pair);
    // The entry at i may move into the hole when its home is not in (hole, i], cyclically.
    bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (stays) continue;
    slots_[hole] = slots_[i];
    hole = i;
  }
  slots_[hole] = Entry{};
  --used_;
}

}  // namespace shackle
