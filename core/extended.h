#pragma once

// The extended-precision types the core computes with. Every number the
// tool reads or writes is defined by x87 80-bit extended arithmetic (64-bit
// significand, 15-bit exponent, round to nearest, ties to even), so the rest
// of the core never names `long double`: it uses `Extended`, which is either
// the processor's own format or an exact software model of it.
//
// An x86 build holds both: the x87 where the machine computes at 80 bits,
// and the software model where it does not (an emulator or an instrumenting
// tool may compute x87 operations in doubles). A proof at start-up chooses
// (arithmetic_choice.h); the run's entry points then compute with the chosen
// type through WithProcessArithmetic.

#include <atomic>

#include "extended_bits.h"
#include "extended_soft.h"

// CSVTOTAV_SOFT_EXTENDED (a CMake option, forced where `long double` is not
// the 80-bit format) makes the software model the only type; the hardware
// header is then not even read, since it refuses to compile there.
#if !defined(CSVTOTAV_SOFT_EXTENDED)
#include "extended_x87.h"
#endif

namespace csvtotav {

#if defined(CSVTOTAV_SOFT_EXTENDED)
using Extended = SoftExtended;
using ExtendedPrecisionScope = SoftPrecisionScope;
#else
using Extended = X87Extended;
using ExtendedPrecisionScope = X87PrecisionScope;
#endif

// Which type the process computes with.
enum class Arithmetic : unsigned char {
    kX87,       // the processor's 80-bit registers, proven at start-up
    kSoftware,  // SoftExtended: the only type of a software build, or the x87's stand-in
};

namespace extended_detail {

// Written before any run and any second thread starts (a thread's start
// orders the write before its reads); relaxed loads cost a plain load.
inline std::atomic<Arithmetic> g_processArithmetic
{
#if defined(CSVTOTAV_SOFT_EXTENDED)
    Arithmetic::kSoftware
#else
    Arithmetic::kX87
#endif
};

}  // namespace extended_detail

// The process's arithmetic: the x87 in an x86 build until ChooseArithmetic
// finds it shortened, the software type otherwise.
inline Arithmetic ProcessArithmetic()
{
#if defined(CSVTOTAV_SOFT_EXTENDED)
    return Arithmetic::kSoftware;
#else
    return extended_detail::g_processArithmetic.load(std::memory_order_relaxed);
#endif
}

// Calls body.template operator()<E>() with E the process's type, X87Extended
// or SoftExtended, and gives what it gives: a generic lambda
// `[&]<typename E>() { ... }` written once serves both. In a software build
// there is no branch. Always inlined, so that a hot caller's arguments stay
// in registers and the x87 path costs one load and one branch more.
template <typename Body>
[[gnu::always_inline]] inline decltype(auto) WithProcessArithmetic(Body&& body)
{
#if !defined(CSVTOTAV_SOFT_EXTENDED)
    if (ProcessArithmetic() == Arithmetic::kX87) [[likely]] {
        return body.template operator()<X87Extended>();
    }
#endif
    return body.template operator()<SoftExtended>();
}

}  // namespace csvtotav
