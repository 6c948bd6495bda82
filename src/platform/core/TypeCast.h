// TypeCast: dynamic_cast for the scans that run every frame (GetComponent, the systems' passes
// over every component of the World).
//
// FastCast<T>(p) gives exactly what dynamic_cast<T*>(p) gives. It remembers, per concrete type
// of the object and per thread, whether that type has a T part and where it sits relative to
// the Base part p points at, so the RTTI walk (and its string comparisons) runs once per concrete
// type instead of once per call. A small direct-mapped table per (T, Base); a clash only costs
// one more dynamic_cast. Nothing to create or destroy.
//
// The Base part must be unique in the object (no repeated non-virtual Base), as for every
// Component and System.
//
//   if (Animator* a = rl::FastCast<Animator>(&component)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace rl {

namespace detail {

struct CastSlot {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = 0;
  bool hit = false;
};

inline constexpr std::size_t kCastSlots = 64;

template <class T, class Base>
inline thread_local CastSlot castCache[kCastSlots];

}  // namespace detail

template <class T, class Base>
T* FastCast(Base* p) noexcept {
  static_assert(std::is_polymorphic_v<Base>, "FastCast: the source type must be polymorphic");
  if constexpr (std::is_base_of_v<T, Base>) {
    return p;
  } else {
    if (!p) return nullptr;
    const std::type_info* type = &typeid(*p);
    detail::CastSlot& slot =
        detail::castCache<T, std::remove_const_t<Base>>[(reinterpret_cast<std::uintptr_t>(type) >> 4) %
                                                        detail::kCastSlots];
    if (slot.type != type) {
      T* t = dynamic_cast<T*>(p);
      slot.type = type;
      slot.hit = t != nullptr;
      slot.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(p) : 0;
      return t;
    }
    if (!slot.hit) return nullptr;
    using Byte = std::conditional_t<std::is_const_v<Base>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + slot.offset);
  }
}

}  // namespace rl
