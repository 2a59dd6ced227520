// The cast behind GetComponent<T>: a component as a T (a component class or a face it implements), or
// null. Most casts a frame makes fail (an officer asking the prisoner's object for its PrisonerDuty meets
// his body, colliders and renderers first), and a failing dynamic_cast walks the class tree comparing
// type names; so each T remembers, by the exact class of the component, whether the cast succeeds, and
// only casts when it does (a plain downcast for a component class).
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Component.h"

namespace shackle {

namespace detail {

// Which exact classes are (or are not) a T, in a small table indexed by the class's type_info address.
// A slot holds one class; another class landing on it takes its place, so the table stays correct
// whatever it holds and only ever costs a real cast on a miss.
struct CastMemo {
  static constexpr size_t kSlots = 64;
  struct Slot {
    const std::type_info* type = nullptr;
    bool isA = false;
  };
  Slot slots[kSlots];

  static size_t SlotOf(const std::type_info& type) { return (reinterpret_cast<uintptr_t>(&type) >> 4) % kSlots; }
};

}  // namespace detail

template <class T>
T* ComponentCast(Component* component) {
  if constexpr (std::is_base_of_v<Component, T> && std::is_final_v<T>) {
    return typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
  } else {
    thread_local detail::CastMemo memo;
    const std::type_info& type = typeid(*component);
    detail::CastMemo::Slot& slot = memo.slots[detail::CastMemo::SlotOf(type)];
    if (slot.type != &type) {
      slot.type = &type;
      slot.isA = dynamic_cast<T*>(component) != nullptr;
    }
    if (!slot.isA) return nullptr;
    // A component class is reached by a plain downcast; a face needs the real cross-cast.
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(component);
    else return dynamic_cast<T*>(component);
  }
}

}  // namespace shackle
