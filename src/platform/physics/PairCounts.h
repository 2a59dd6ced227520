// The table of touching collider pairs the touch book keeps (TouchBook.h), apart from Bullet so that its
// tests can reach it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/physics/Physics.h"

namespace shackle {

struct ColliderPair {
  ColliderId a, b;  // a < b
  constexpr bool operator==(const ColliderPair&) const = default;
  constexpr auto operator<=>(const ColliderPair&) const = default;
};

// Every pair that touches in some manifold, with how many manifolds hold it. Open addressing with linear
// probing and backward-shift removal, in one array reserved ahead, so that a step allocates nothing.
class PairCounts {
 public:
  struct Entry {
    ColliderPair pair;
    int manifolds = 0;           // manifolds holding the pair now
    bool touchedBefore = false;  // it touched after the previous collection
    bool listed = false;         // in the list of pairs whose count moved since then
    bool began = false;          // begins to touch in the collection under way
    bool used = false;
  };
  Entry* Find(ColliderPair p);
  Entry& FindOrAdd(ColliderPair p);
  void Erase(ColliderPair p);
  void Reserve(size_t pairs);
  size_t Size() const { return used_; }

 private:
  size_t Home(ColliderPair p) const;
  void Grow(size_t slots);
  std::vector<Entry> slots_;
  size_t used_ = 0;
};

}  // namespace shackle
