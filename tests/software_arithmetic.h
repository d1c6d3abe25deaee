#pragma once

// The process's arithmetic switched to the software type for one scope,
// and back to what it was after it: on x86 the x87's, unless the start-up
// proof chose otherwise.

#include "arithmetic_choice.h"

namespace csvtotav::test {

class SoftwareArithmetic {
public:
    SoftwareArithmetic() { SetProcessArithmetic(Arithmetic::kSoftware); }
    ~SoftwareArithmetic() { SetProcessArithmetic(before_); }
    SoftwareArithmetic(const SoftwareArithmetic&) = delete;
    SoftwareArithmetic& operator=(const SoftwareArithmetic&) = delete;

private:
    const Arithmetic before_ = ProcessArithmetic();
};

}  // namespace csvtotav::test
