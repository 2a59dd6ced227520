// Counts every allocation of the whole test program, for tests that a warm frame allocates nothing.
// Link CountingNew.cpp into the test binary (it replaces the global operator new, so give such tests a
// binary of their own).
#pragma once

namespace shackle::testing {

// Allocations through the global operator new since the program started.
long AllocationCount();

}  // namespace shackle::testing
