// Counts every allocation of the whole test program, for tests that a warm frame allocates nothing.
// Link CountingNew.cpp into the test binary (it replaces the global operator new, so give such tests a
// binary of their own).
#pragma once

#include <string>
#include <vector>

namespace shackle::testing {

// Allocations through the global operator new since the program started.
long AllocationCount();

// Keep the call stacks of the next `count` allocations (up to 16; return addresses only, so keeping one
// allocates nothing), for a failing test to say where a frame allocated. Link with -rdynamic for the
// game's names.
void KeepAllocationStacks(int count);
// The stacks kept since KeepAllocationStacks, each one demangled frame a line from the caller of operator
// new outwards; empty when nothing allocated.
std::vector<std::string> KeptAllocationStacks();

}  // namespace shackle::testing
