// Summing a frame's costs by component class, service and engine pass.
#include "platform/core/FrameProfile.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace shackle {

namespace {

double SecondsSince(FrameProfile::Clock::time_point since) {
  return std::chrono::duration<double>(FrameProfile::Clock::now() - since).count();
}

// "shackle::PhysicsService" rather than its mangled form.
std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, so the text is copied into `name` before the
  // free below. On failure the pointer is null, the mangled name is used and free does nothing.
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return name;
}

}  // namespace

const char* FramePassName(FramePass pass) {
  // Listed in the order of FramePass, whose value is the index. Being static, each name keeps one
  // address, which AddPass relies on for its keys.
  static const char* const names[kFramePassCount] = {"start",    "physics step", "frame",       "invokes",
                                                      "routines", "late frame",   "end of frame"};
  return names[int(pass)];
}

double FrameProfile::Entry::Total() const {
  double sum = 0;
  for (double s : seconds) sum += s;
  return sum;
}

void FrameProfile::Reset() {
  // The entries stay, zeroed, so a profile read every frame does not build them again.
  for (Entry& entry : entries_)
    for (double& s : entry.seconds) s = 0;
}

FrameProfile::Entry& FrameProfile::EntryFor(const void* key, const std::string& name, bool service) {
  // A new key is given the position its entry is about to take: with 3 entries it maps to 3.
  // Positions survive the vector's growth, but the returned reference lasts only until another
  // entry is added.
  auto [it, added] = index_.try_emplace(key, entries_.size());
  if (added) entries_.push_back(Entry{name, service, {}});
  return entries_[it->second];
}

void FrameProfile::AddComponent(const ComponentClass& cls, FramePass pass, Clock::time_point since) {
  // Read before the lookup, so building a new entry is not charged to the call being measured.
  const double seconds = SecondsSince(since);
  EntryFor(&cls, cls.name, false).seconds[int(pass)] += seconds;
}

void FrameProfile::AddService(const EngineService& service, FramePass pass, Clock::time_point since) {
  const double seconds = SecondsSince(since);
  auto it = index_.find(&service);
  // The name is demangled only when the service is first met; later calls find the entry by
  // address.
  Entry& entry = it != index_.end() ? entries_[it->second] : EntryFor(&service, TypeName(typeid(service)), true);
  entry.seconds[int(pass)] += seconds;
}

void FrameProfile::AddPass(FramePass pass, Clock::time_point since) {
  const double seconds = SecondsSince(since);
  EntryFor(FramePassName(pass), FramePassName(pass), false).seconds[int(pass)] += seconds;
}

}  // namespace shackle
