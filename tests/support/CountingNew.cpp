// The global operator new, replaced by one that counts. Every form is replaced (arrays, nothrow,
// aligned, and each matching delete), so memory is always given back through the allocator that
// handed it out; an address sanitizer build would otherwise see malloc'd blocks freed by its delete[].
#include "CountingNew.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<long> allocations{0};

// The stacks a test asked to keep, in fixed storage so that keeping one allocates nothing. Only the
// main thread arms it; an allocation made while one is being taken (backtrace's own) is not kept.
constexpr int kStackDepth = 48;
constexpr int kStacks = 16;
void* stacks[kStacks][kStackDepth];
int depths[kStacks];
std::atomic<int> wanted{0};  // stacks still to keep
std::atomic<int> kept{0};
std::atomic<bool> taking{false};

void Count() noexcept {
  ++allocations;
  if (wanted.load() == 0 || taking.exchange(true)) return;
  if (wanted > 0) {
    --wanted;
    int i = kept++;
    depths[i] = backtrace(stacks[i], kStackDepth);
  }
  taking = false;
}

void* Allocate(std::size_t size) noexcept {
  Count();
  return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  Count();
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = ((size ? size : 1) + align - 1) / align * align;
  return std::aligned_alloc(align, rounded);
}

void* OrThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

long shackle::testing::AllocationCount() { return allocations.load(); }

void shackle::testing::KeepAllocationStacks(int count) {
  // backtrace loads its unwinder (and allocates) on its first call: make that call here, not inside
  // operator new.
  void* warm[2];
  backtrace(warm, 2);
  kept = 0;
  wanted = std::clamp(count, 0, kStacks);
}

std::vector<std::string> shackle::testing::KeptAllocationStacks() {
  wanted = 0;
  std::vector<std::string> texts;
  for (int k = 0; k < kept; ++k) {
    char** symbols = backtrace_symbols(stacks[k], depths[k]);
    if (!symbols) continue;
    std::string text;
    // The counting frames end with operator new; its caller comes after it.
    int first = 0;
    for (int i = 0; i < std::min(depths[k], 6); ++i)
      if (std::strstr(symbols[i], "_Znw") || std::strstr(symbols[i], "_Zna")) first = i + 1;
    for (int i = first; i < depths[k]; ++i) {
      std::string line = symbols[i];
      // "binary(_ZN...+0x12) [0x...]": demangle the part between '(' and '+'.
      const char* open = std::strchr(symbols[i], '(');
      const char* plus = open ? std::strchr(open, '+') : nullptr;
      if (open && plus && plus > open + 1) {
        std::string mangled(open + 1, plus);
        int status = 0;
        char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
        if (status == 0 && name) line = name;
        std::free(name);
      }
      text += line + "\n";
    }
    std::free(symbols);
    texts.push_back(std::move(text));
  }
  return texts;
}
