#pragma once

// The choice, once per process, between the x87 and the software extended
// type. An x86 build trusts the x87 only after a proof: a few operations
// whose 80-bit results differ from those of any shortened arithmetic (an
// emulator's or an instrumenting tool's 64-bit doubles, a precision control
// left at 53 bits), computed on the x87 and on the software type and
// compared bit for bit. Where one differs, the process computes with the
// software type, which gives the x87's own bytes on any processor.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extended.h"

namespace csvtotav {

// How the proof judges the x87's results.
enum class ProofMode : unsigned char {
    kHonest,
    kFailOnPurpose,  // for tests: as if the x87 had given one result wrong
};

// Runs the proof the first time it is called and sets the process's
// arithmetic (ProcessArithmetic) by its outcome; later calls do nothing.
// Call before the first number is read or written and before any second
// thread starts. Costs some microseconds; never fails. In a software build
// it does nothing.
void ChooseArithmetic(ProofMode mode = ProofMode::kHonest);

// The proof alone: true where every probe's x87 result equals the software
// type's, bit for bit (false in a software build, which has no x87). With
// kFailOnPurpose the x87's result of `spoiledProbe` has the lowest bit of
// its 64-bit significand turned, which the double it narrows to never shows.
bool X87PassesProof(ProofMode mode = ProofMode::kHonest, std::size_t spoiledProbe = 0);

// How many probes the proof runs, and what each one catches, for a test
// that checks each on its own.
std::size_t ProofProbeCount();
std::string_view ProofProbeReason(std::size_t probe);

// The probe's results on the x87 and on the software type, each its
// extended value's bits and the double it narrows to; false where the two
// differ (or in a software build).
bool ProofProbeAgrees(std::size_t probe);

// The arithmetic in use and why, as csv2tav --version says it: "x87 80-bit";
// where the proof failed, what it found in the x87's control word: "software
// 80-bit: the x87's rounding mode was changed from round-to-nearest",
// "software 80-bit: the x87's precision control was set below 64 bits", or,
// with both as they should be, "software 80-bit: the x87 of this machine
// does not compute at 80 bits" (an emulator, an instrumenting tool); or
// "software 80-bit: built without the x87".
std::string_view ArithmeticDescription();

// What ArithmeticDescription says after a failed proof, with the x87's
// control word as the proof found it.
// Example: 0x037F (to nearest, 64 bits) gives "software 80-bit: the x87 of
// this machine does not compute at 80 bits"; 0x0B7F (rounding up) names the
// rounding mode; 0x027F (53 bits) the precision control.
std::string_view FailedProofDescription(std::uint16_t x87ControlWord);

// Sets the process's arithmetic without a proof, for tests that run the
// same steps on both types. Same conditions as ChooseArithmetic.
void SetProcessArithmetic(Arithmetic arithmetic);

}  // namespace csvtotav
