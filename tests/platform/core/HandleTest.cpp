// The one id scheme and slot pool behind every server's handles: stale ids after reuse, "none",
// deterministic reuse, walks that skip freed slots, packing through a user-data field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Handle.h"

namespace shackle {
namespace {

using ThingId = Handle<struct ThingTag>;
using OtherId = Handle<struct OtherTag>;
// ThingTag and OtherTag are only declared, which is enough to make two distinct handle types, so
// this rule is checked when the test compiles.
static_assert(!std::is_convertible_v<ThingId, OtherId>, "one server's ids must not pass for another's");

TEST(HandlePoolTest, AnIdGoesStaleWhenItsSlotIsFreedAndStaysStaleAfterReuse) {
  HandlePool<ThingId, std::string> pool;
  ThingId first = pool.Add("first");
  ThingId kept = pool.Add("kept");
  ASSERT_TRUE(pool.Remove(first));
  EXPECT_EQ(pool.Get(first), nullptr);
  ThingId reused = pool.Add("reused");
  // The stale-id checks below mean something only if both ids share a slot. With equal indexes,
  // the generation is all that tells them apart.
  ASSERT_EQ(reused.index, first.index) << "a freed slot is reused before the array grows";
  EXPECT_NE(reused, first);
  EXPECT_TRUE(reused);
  EXPECT_EQ(pool.Get(first), nullptr);
  EXPECT_FALSE(pool.Remove(first)) << "a stale id must not free the slot's new occupant";
  ASSERT_NE(pool.Get(reused), nullptr);
  EXPECT_EQ(*pool.Get(reused), "reused");
  EXPECT_EQ(*pool.Get(kept), "kept");
  // These are "kept" and "reused"; the refused Remove must not have lowered the count.
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.AtIndex(first.index), pool.Get(reused)) << "the slot's back reference reaches whoever is in it";
}

TEST(HandlePoolTest, TheDefaultIdIsNoneEvenWhileSlotZeroIsLive) {
  HandlePool<ThingId, int> pool;
  ThingId live = pool.Add(7);
  // With slot 0 occupied, an index of zero cannot stand for "none", so the generation has to
  // decide.
  ASSERT_EQ(live.index, 0u);
  ThingId none;
  EXPECT_FALSE(none);
  EXPECT_EQ(pool.Get(none), nullptr);
  EXPECT_FALSE(pool.Remove(none));
  // The pool has one slot here, so index 5 must be caught by a range check before any generation
  // is compared.
  EXPECT_EQ(pool.Get(ThingId{5, 1}), nullptr) << "an id past the slots reads as absent";
  EXPECT_EQ(*pool.Get(live), 7);
  EXPECT_EQ(pool.Count(), 1u);
}

TEST(HandlePoolTest, FreedSlotsAreReusedLastFreedFirst) {
  // Runs with the same seed must hand out the same ids, or anything sorted by id changes order.
  HandlePool<ThingId, int> pool;
  std::vector<ThingId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(pool.Add(i));
  // Freed in the order 0, 2, 1, the slots come back as 1, 2, 0. The fourth Add finds nothing free
  // and grows the pool to index 4.
  for (int i : {0, 2, 1}) pool.Remove(ids[size_t(i)]);
  EXPECT_EQ(pool.Add(10).index, 1u);
  EXPECT_EQ(pool.Add(11).index, 2u);
  EXPECT_EQ(pool.Add(12).index, 0u);
  EXPECT_EQ(pool.Add(13).index, 4u);
}

TEST(HandlePoolTest, WalksVisitLiveValuesInSlotOrderAndSkipWhatIsRemovedOnTheWay) {
  HandlePool<ThingId, int> pool;
  std::vector<ThingId> ids;
  for (int i = 0; i < 6; ++i) ids.push_back(pool.Add(i * 10));
  pool.Remove(ids[1]);
  pool.Remove(ids[4]);
  std::vector<int> seen;
  // Slots 1 and 4 are already free, and slot 3 is freed while slot 2 is being visited, so 0, 20
  // and 50 remain. The walk must therefore check each slot when it reaches it, not from a list
  // made at the start.
  pool.ForEach([&](ThingId id, int& value) {
    EXPECT_EQ(pool.Get(id), &value) << "the walk hands out each value with its live id";
    seen.push_back(value);
    if (value == 20) pool.Remove(ids[3]);  // removed ahead of the walk: not visited
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 20, 50}));
  EXPECT_EQ(pool.Count(), 3u);
}

TEST(HandlePoolTest, AValueIsDestroyedOnlyOnceItsIdNoLongerResolves) {
  // A scene object's destructor may look itself (or its neighbours) up: by then it must read as gone.
  struct Probe;
  using Pool = HandlePool<ThingId, std::unique_ptr<Probe>>;
  struct Probe {
    Pool* pool = nullptr;
    ThingId self;
    bool* resolvedWhileDying = nullptr;
    ~Probe() {
      // The pool pointer stays null until the test sets it, so a probe destroyed before then
      // reports nothing.
      if (pool) *resolvedWhileDying = pool->Get(self) != nullptr;
    }
  };
  Pool pool;
  // Starts true so that the test passes only if the destructor ran and wrote false.
  bool resolvedWhileDying = true;
  ThingId id = pool.Add(std::make_unique<Probe>());
  Probe& probe = **pool.Get(id);
  probe.pool = &pool;
  probe.self = id;
  probe.resolvedWhileDying = &resolvedWhileDying;
  ASSERT_TRUE(pool.Remove(id));
  EXPECT_FALSE(resolvedWhileDying);
  EXPECT_EQ(pool.Count(), 0u);
}

TEST(HandleTest, PackingRoundTripsAndOrdersAsTheIdsDo) {
  struct Case {
    ThingId id;
  };
  // Each id is {index, generation}. The all-ones values show up bits spilling from one half into
  // the other, and {0xffffffff, 1} against {0, 2} is a pair where index and generation pull the
  // order in opposite directions.
  const Case cases[] = {{{0, 1}}, {{1, 1}}, {{0xffffffffu, 1}}, {{0, 2}}, {{3, 0xffffffffu}}};
  EXPECT_EQ(Pack(ThingId{}), 0u) << "none packs to zero, the user-data fields' own none";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id.index << "/" << c.id.generation);
    EXPECT_NE(Pack(c.id), 0u);
    EXPECT_EQ(Unpack<ThingId>(Pack(c.id)), c.id);
  }
  for (const Case& a : cases)
    for (const Case& b : cases) EXPECT_EQ(a.id < b.id, Pack(a.id) < Pack(b.id));
}

}  // namespace
}  // namespace shackle
