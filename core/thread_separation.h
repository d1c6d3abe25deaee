#pragma once

// Keeping two threads' hot state apart. A run with a second thread has the
// reading thread write its reader's position and progress for every line
// while the box-line thread writes its writer's count for every line; where
// the two share a cache line, each write takes the line from the other core
// and the run takes two to three times as long, in whichever address layout
// the stack and the heap happen to get. State one thread writes for every
// line is therefore given whole lines of its own: a type by alignas (its size
// then a multiple of the alignment too), a buffer by an aligned allocation
// of whole lines.

#include <cstddef>
#include <memory>
#include <new>

namespace csvtotav {

// Bytes that no two threads' hot state may share. 128, not the 64 of one
// x86-64 line: its processors fetch lines in adjacent pairs, so a write to
// one line of a pair still disturbs the other; aarch64's largest lines are
// 128 bytes too. s390x's lines are 256 bytes. Not
// std::hardware_destructive_interference_size: GCC gives 64 on x86-64 and
// warns (-Winterference-size) where a header uses it, as its value may
// change with the compiler's options.
#if defined(__s390x__)
inline constexpr std::size_t kThreadSeparation = 256;
#else
inline constexpr std::size_t kThreadSeparation = 128;
#endif

// Frees what NewSeparatedBuffer allocated.
struct SeparatedBufferDelete {
    void operator()(char* buffer) const noexcept { ::operator delete[](buffer, std::align_val_t{kThreadSeparation}); }
};

using SeparatedBuffer = std::unique_ptr<char[], SeparatedBufferDelete>;

// A buffer of at least `size` bytes that starts and ends on a boundary of
// kThreadSeparation, so that no other allocation shares a line with it.
// Throws std::bad_alloc.
inline SeparatedBuffer NewSeparatedBuffer(std::size_t size)
{
    const std::size_t whole = (size + kThreadSeparation - 1) / kThreadSeparation * kThreadSeparation;
    return SeparatedBuffer(static_cast<char*>(::operator new[](whole, std::align_val_t{kThreadSeparation})));
}

}  // namespace csvtotav
