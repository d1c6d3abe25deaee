#include "arithmetic_choice.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "number_text_impl.h"
#include "number_text_rules.h"
#include "run_failure.h"

namespace csvtotav {

namespace {

enum class Choice : unsigned char {
    kNotYet,
    kMade,  // by the proof, or set by a test
    // The proof failed; what the x87's control word said then:
    kX87Shortened,         // nothing amiss: the x87 itself (an emulator's, a tool's) computes in fewer bits
    kX87RoundingChanged,   // the rounding control is not to nearest
    kX87PrecisionChanged,  // the precision control is below 64 bits
};

std::atomic<Choice> g_choice{Choice::kNotYet};

#if !defined(CSVTOTAV_SOFT_EXTENDED)

// Hides a probe's operand from the compiler, which would otherwise fold the
// x87 operations at compile time, at 80 bits whatever the machine does.
template <typename T>
T Opaque(T value)
{
    asm volatile("" : "+m"(value));
    return value;
}

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// Each probe, with what it catches. Shortened arithmetic rounds every result
// to 53 bits (or keeps doubles' range), so each gives other bits there.
constexpr std::array<std::string_view, 10> kProbeReasons = {
    "a quotient rounded at 64 bits: 1 / 3, whose significand ends in ...AAAB",
    "a coordinate's one division, 4048663539 / 10^8: at 64 bits it lands exactly between two doubles, and the "
    "narrowing takes the even one above (double rounding)",
    "a product rounded at 64 bits: (2^64 - 1)^2",
    "a corner's sum, 9999999999999998 + the double nearest 1.4: exact at 64 bits, not at 53",
    "an extended subnormal: the smallest normal over 3, rounded once at the subnormal's precision",
    "rounding to an integer (FRNDINT) at 64 bits: (2^62 + 3) / 2, a tie between 2^61 + 1 and 2^61 + 2",
    "a narrowing into the subnormal doubles: 2^-1075 * (1 + 2^-63) goes up to 2^-1074",
    "ParseDecimal of a 25-digit text, whose accumulator rounds at 64 bits from its twentieth digit on",
    "ParseDecimal of 1e-4940: the scaling's divisions by table entries, down to an extended subnormal",
    "10^4000 from the largest table entries, beyond every double",
};

template <typename E>
E ProbeValue(std::size_t probe)
{
    using Text = NumberText<E>;
    const auto integer = [](std::uint64_t value) { return E::FromUint64(Opaque(value)); };
    const auto text = [](std::string_view value) { return Text::ParseDecimal(Opaque(value), '.'); };
    switch (probe) {
    case 0:
        return integer(1) / integer(3);
    case 1:
        return integer(4048663539u) / integer(100000000u);
    case 2:
        return integer(kAllOnes) * integer(kAllOnes);
    case 3:
        return E::FromDouble(Opaque(9999999999999998.0)) + E::FromDouble(Opaque(1.4));
    case 4:
        return E::FromBits(Opaque(ExtendedBits{false, 1, kIntegerBit})) / integer(3);
    case 5:
        return (integer((std::uint64_t{1} << 62) + 3) / integer(2)).RoundToInteger();
    case 6:
        return E::FromBits(Opaque(ExtendedBits{false, ExtendedBits::kExponentBias - 1075, kIntegerBit | 1}));
    case 7:
        return text("123456789012345678901234.5");
    case 8:
        return text("1e-4940");
    default:
        return Text::ScaleByPowerOfTen(integer(1), Opaque(4000));
    }
}

std::uint16_t X87ControlWord()
{
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control) : : "memory");
    return control;
}

#endif

// What a failed proof found in the x87's control word, as the process has
// it: bits 10-11 are the rounding control (00 = to nearest), bits 8-9 the
// precision control (11 = 64 bits). A library loaded before the program (or
// the program's caller) may have changed either.
Choice FailedProofChoice(std::uint16_t control)
{
    if ((control & 0x0C00u) != 0) {
        return Choice::kX87RoundingChanged;
    }
    if ((control & 0x0300u) != 0x0300u) {
        return Choice::kX87PrecisionChanged;
    }
    return Choice::kX87Shortened;
}

std::string_view DescriptionOf(Choice choice)
{
    switch (choice) {
    case Choice::kX87Shortened:
        return "software 80-bit: the x87 of this machine does not compute at 80 bits";
    case Choice::kX87RoundingChanged:
        return "software 80-bit: the x87's rounding mode was changed from round-to-nearest";
    case Choice::kX87PrecisionChanged:
        return "software 80-bit: the x87's precision control was set below 64 bits";
    default:
        return {};
    }
}

#if !defined(CSVTOTAV_SOFT_EXTENDED)

struct ProbeResult {
    ExtendedBits value;
    std::uint64_t narrowed = 0;

    friend bool operator==(const ProbeResult&, const ProbeResult&) = default;
};

template <typename E>
ProbeResult RunProbe(std::size_t probe)
{
    typename E::PrecisionScope precision;
    const E value = ProbeValue<E>(probe);
    return {value.Bits(), std::bit_cast<std::uint64_t>(value.ToDouble())};
}

bool ProbeAgrees(std::size_t probe, ProofMode mode, std::size_t spoiled)
{
    ProbeResult x87;
    try {
        x87 = RunProbe<X87Extended>(probe);
    } catch (const RunFailure&) {
        return false;  // ParseDecimal found an overflow that 80 bits do not make
    }
    // The lowest of the 64 bits, which no double keeps: only the 80-bit
    // comparison sees it.
    if (mode == ProofMode::kFailOnPurpose && probe == spoiled) {
        x87.value.significand ^= 1;
    }
    return x87 == RunProbe<SoftExtended>(probe);
}

#endif

}  // namespace

std::size_t ProofProbeCount()
{
#if defined(CSVTOTAV_SOFT_EXTENDED)
    return 0;
#else
    return kProbeReasons.size();
#endif
}

std::string_view ProofProbeReason([[maybe_unused]] std::size_t probe)
{
#if defined(CSVTOTAV_SOFT_EXTENDED)
    return {};
#else
    return kProbeReasons.at(probe);
#endif
}

bool ProofProbeAgrees([[maybe_unused]] std::size_t probe)
{
#if defined(CSVTOTAV_SOFT_EXTENDED)
    return false;
#else
    return ProbeAgrees(probe, ProofMode::kHonest, 0);
#endif
}

bool X87PassesProof([[maybe_unused]] ProofMode mode, [[maybe_unused]] std::size_t spoiledProbe)
{
#if defined(CSVTOTAV_SOFT_EXTENDED)
    return false;
#else
    // Every probe runs, so that the proof takes the same time either way.
    bool agrees = true;
    for (std::size_t probe = 0; probe < kProbeReasons.size(); ++probe) {
        agrees = ProbeAgrees(probe, mode, spoiledProbe) && agrees;
    }
    return agrees;
#endif
}

void ChooseArithmetic(ProofMode mode)
{
    if (g_choice.load(std::memory_order_relaxed) != Choice::kNotYet) {
        return;
    }
#if defined(CSVTOTAV_SOFT_EXTENDED)
    (void)mode;
    g_choice.store(Choice::kMade, std::memory_order_relaxed);
#else
    const bool proven = X87PassesProof(mode);
    g_choice.store(proven ? Choice::kMade : FailedProofChoice(X87ControlWord()), std::memory_order_relaxed);
    extended_detail::g_processArithmetic.store(proven ? Arithmetic::kX87 : Arithmetic::kSoftware,
                                               std::memory_order_relaxed);
#endif
}

std::string_view ArithmeticDescription()
{
    if (const std::string_view failed = DescriptionOf(g_choice.load(std::memory_order_relaxed)); !failed.empty()) {
        return failed;
    }
    if (ProcessArithmetic() == Arithmetic::kX87) {
        return "x87 80-bit";
    }
#if defined(CSVTOTAV_SOFT_EXTENDED)
    return "software 80-bit: built without the x87";
#else
    return "software 80-bit";  // set by a test
#endif
}

std::string_view FailedProofDescription(std::uint16_t x87ControlWord)
{
    return DescriptionOf(FailedProofChoice(x87ControlWord));
}

void SetProcessArithmetic(Arithmetic arithmetic)
{
#if defined(CSVTOTAV_SOFT_EXTENDED)
    (void)arithmetic;
#else
    extended_detail::g_processArithmetic.store(arithmetic, std::memory_order_relaxed);
    g_choice.store(Choice::kMade, std::memory_order_relaxed);
#endif
}

}  // namespace csvtotav
