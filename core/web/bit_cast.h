#pragma once

// std::bit_cast for a C++ library that lacks it (libc++ 13, Emscripten
// 3.1.6's), made by the compiler's own builtin as later libraries make it.
// The root CMakeLists.txt includes this header in every source where the
// library has none, so that the code is written against C++20 as it is.

#include <type_traits>

namespace std {

template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept { return __builtin_bit_cast(To, from); }

}  // namespace std
