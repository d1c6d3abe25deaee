// ParseDecimal on arbitrary texts against an independent model: a grammar
// check written from the rules alone, and an exact reckoning of the decimal
// magnitude that says where the extended range overflows. A valid result
// must have the model's sign and magnitude; a refusal must quote the text
// exactly. FormatFixed of every valid result must have the fixed or the
// exponent form and read back within half a unit of its last place. Where
// the x87 is there, the hardware and the software extended type must give
// the same bits and the same text, or refuse with the same message; and the
// run's shortcuts for coordinates and texts must match the definition.
//
// Input: the decimal separator (TakeSeparator: byte 0, and byte 1 where
// byte 0 says so), then the text.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "coordinate_scan.h"
#include "extended.h"
#include "extended_soft.h"
#include "fixed_text.h"
#include "fuzz_check.h"
#include "fuzz_separator.h"
#include "number_text.h"
#include "number_text_impl.h"
#include "run_failure.h"
#include "x87_available.h"

namespace {

using namespace csvtotav;
using namespace csvtotav::fuzz;

// log10 of the largest finite extended value, (2 - 2^-63) * 2^16383.
const long double kLog10Largest = std::log10(2.0L - std::ldexp(1.0L, -63)) + 16383 * std::log10(2.0L);

// Magnitudes within this distance (in decimal digits, as a log10) of a
// boundary may fall either way: the rounding of thousands of steps moves
// the result by far less (about 1e-16), the model's logarithms by less still.
constexpr long double kBoundaryBand = 1e-9L;

// Below this power of ten every result is zero: half the smallest subnormal,
// 2^-16446, is about 10^-4950.7.
constexpr long double kLog10Vanishing = -4951.0L;
// Above this power of ten a result is a normal value (2^-16382 ~ 10^-4931.6).
constexpr long double kLog10Normal = -4931.0L;
// Where ScaleByPowerOfTen gives zero whatever the value.
constexpr std::int64_t kScaleLimit = 5120;

struct ModelNumber {
    bool negative = false;
    std::string digits;         // every digit of the significand, integer and fraction
    std::int64_t fraction = 0;  // how many of them follow the separator
    std::int64_t exponent = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The grammar, read character by character from the rules.
std::optional<ModelNumber> ModelGrammar(std::string_view text, char separator)
{
    text = text.substr(0, text.find('\0'));
    ModelNumber number;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (at(i) == ' ') {
        ++i;
    }
    if (at(i) == '+' || at(i) == '-') {
        number.negative = at(i) == '-';
        ++i;
    }
    bool took = false;
    for (; IsDigit(at(i)); ++i) {
        number.digits += at(i);
        took = true;
    }
    if (i < text.size() && at(i) == separator) {
        ++i;
        took = true;
        for (; IsDigit(at(i)); ++i) {
            number.digits += at(i);
            ++number.fraction;
        }
    }
    if (!took) {
        return std::nullopt;
    }
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        bool negativeExponent = false;
        if (at(i) == '+' || at(i) == '-') {
            negativeExponent = at(i) == '-';
            ++i;
        }
        std::int64_t k = 0;
        while (IsDigit(at(i))) {
            k = 10 * k + (at(i) - '0');
            ++i;
            if (k >= 500) {
                break;
            }
        }
        number.exponent = negativeExponent ? -k : k;
    }
    while (at(i) == ' ') {
        ++i;
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    return number;
}

// log10 of the integer the digits form, or nothing for zero.
std::optional<long double> Log10OfDigits(const std::string& digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    long double leading = 0;  // d.ddd... from the first 19 significant digits
    long double unit = 1;
    for (std::size_t i = first; i < digits.size() && i < first + 19; ++i) {
        leading += unit * (digits[i] - '0');
        unit /= 10;
    }
    return static_cast<long double>(digits.size() - first - 1) + std::log10(leading);
}

enum class Verdict { Valid, Invalid, EitherWay };

Verdict OverflowVerdict(long double log10Value)
{
    if (log10Value > kLog10Largest + kBoundaryBand) {
        return Verdict::Invalid;
    }
    if (log10Value < kLog10Largest - kBoundaryBand) {
        return Verdict::Valid;
    }
    return Verdict::EitherWay;
}

// log10 of a finite nonzero extended value, from its bits.
long double Log10Of(const ExtendedBits& bits)
{
    const int e2 = bits.exponent == 0 ? -16382 - 63 : int{bits.exponent} - 16383 - 63;
    return std::log10(static_cast<long double>(bits.significand)) + e2 * std::log10(2.0L);
}

long double ValueOf(const ExtendedBits& bits)
{
    const int e2 = bits.exponent == 0 ? -16382 - 63 : int{bits.exponent} - 16383 - 63;
    const long double magnitude = std::ldexp(static_cast<long double>(bits.significand), e2);
    return bits.negative ? -magnitude : magnitude;
}

std::string InvalidMessage(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid floating point value";
}

// Where the separator stands in a text of the fixed form "-"? integer
// separator 5 decimals, or of the exponent form "-"? d (separator digits
// without a trailing 0)? "E" n: its index, std::string::npos for an
// exponent form without it, nothing for a text of neither form. Found by
// position, not by the byte, which may be a digit, "-" or "E".
std::optional<std::size_t> SeparatorIndex(const std::string& text, char separator)
{
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    const auto allDigits = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            if (!IsDigit(text[k])) {
                return false;
            }
        }
        return from < to;
    };
    if (text.size() >= start + 7 && text[text.size() - 6] == separator) {
        const std::size_t at = text.size() - 6;
        const std::size_t integerDigits = at - start;
        if (integerDigits <= 16 && allDigits(start, at) && allDigits(at + 1, text.size()) &&
            (integerDigits == 1 || text[start] != '0')) {
            // A text that rounds to zero carries no sign.
            bool zero = true;
            for (std::size_t k = start; k < text.size(); ++k) {
                zero = zero && (k == at || text[k] == '0');
            }
            return zero && start == 1 ? std::nullopt : std::optional<std::size_t>(at);
        }
    }
    const std::size_t mark = text.rfind('E');
    if (mark == std::string::npos || mark <= start || !allDigits(start, start + 1) ||
        !allDigits(mark + 1, text.size()) || text[mark + 1] == '0') {
        return std::nullopt;
    }
    if (mark == start + 1) {
        return std::string::npos;
    }
    if (text[start + 1] != separator || !allDigits(start + 2, mark) || text[mark - 1] == '0' || mark - start - 2 > 15) {
        return std::nullopt;
    }
    return start + 1;
}

void CheckFormatFixed(const ExtendedBits& bits, long double log10Value, char separator)
{
    const Extended value = Extended::FromBits(bits);
    std::string text = FormatFixed(value);
    const std::optional<std::size_t> separatorAt = SeparatorIndex(text, separator);
    if (!separatorAt) {
        std::fprintf(stderr, "FormatFixed gave '%s'\n", Escaped(text).c_str());
        FUZZ_CHECK(false);
    }
    if (log10Value > 4900) {
        return;  // rounding to 16 digits may carry the text beyond the range
    }
    // Read back with "." in the separator's place: a separator such as a
    // digit or NUL would read otherwise.
    if (*separatorAt != std::string::npos) {
        text[*separatorAt] = '.';
    }
    SetDecimalSeparator('.');
    const ExtendedBits readBackBits = ParseDecimal(text).Bits();
    SetDecimalSeparator(separator);
    // Half a unit of the fifth decimal, or of the sixteenth significant
    // digit (relative 5e-16), with room for the scaling's own roundings.
    const long double original = ValueOf(bits);
    const long double readBack = ValueOf(readBackBits);
    const long double bound = 5.0000001e-6L + std::fabs(original) * 6e-16L;
    if (!(std::fabs(readBack - original) <= bound)) {
        std::fprintf(stderr, "FormatFixed gave '%s', reads back %La for %La\n", text.c_str(), readBack, original);
        FUZZ_CHECK(false);
    }
}

// The run's shortcuts give what the step-by-step definition gives: the
// coordinate's bits or the same refusal, and the same text.
void CheckShortcuts(std::string_view text, const std::optional<ExtendedBits>& result)
{
    std::string expected;
    try {
        const double value = NarrowToDouble(ParseDecimal(text));
        expected = "bits " + std::to_string(std::bit_cast<std::uint64_t>(value));
    } catch (const RunFailure& failure) {
        expected = failure.Message();
    }
    std::string actual;
    try {
        actual = "bits " + std::to_string(std::bit_cast<std::uint64_t>(ParseCoordinate(text)));
    } catch (const RunFailure& failure) {
        actual = failure.Message();
    }
    FUZZ_CHECK_TEXT(actual, expected);
    if (result) {
        const Extended value = Extended::FromBits(*result);
        char out[kFormatFixedMaxLength];
        FUZZ_CHECK_TEXT(std::string_view(out, FormatFixedInto(out, value)), FormatFixed(value));
    }
}

#if CSVTOTAV_TEST_HAS_X87
using HardText = NumberText<X87Extended, X87PrecisionScope>;
using SoftText = NumberText<SoftExtended, SoftPrecisionScope>;

// The bits as hex, or the message of the refusal.
template <typename Text>
std::string ParseOutcome(std::string_view text)
{
    try {
        const ExtendedBits bits = Text::ParseDecimal(text).Bits();
        char hex[40];
        std::snprintf(hex, sizeof hex, "%d %04x %016llx", bits.negative ? 1 : 0, unsigned{bits.exponent},
                      static_cast<unsigned long long>(bits.significand));
        return hex;
    } catch (const RunFailure& failure) {
        return failure.Message();
    }
}

void CheckHardAgainstSoft(std::string_view text, const std::optional<ExtendedBits>& result)
{
    FUZZ_CHECK_TEXT(ParseOutcome<SoftText>(text), ParseOutcome<HardText>(text));
    if (result) {
        FUZZ_CHECK_TEXT(SoftText::FormatFixed(SoftExtended::FromBits(*result)),
                        HardText::FormatFixed(X87Extended::FromBits(*result)));
    }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    char separator = '.';
    if (!TakeSeparator(data, size, separator)) {
        return 0;
    }
    SetDecimalSeparator(separator);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::optional<ExtendedBits> result;
    std::optional<std::string> refusal;
    try {
        result = ParseDecimal(text).Bits();
    } catch (const RunFailure& failure) {
        refusal = failure.Message();
    }
    // The same text gives the same answer.
    try {
        const ExtendedBits again = ParseDecimal(text).Bits();
        FUZZ_CHECK(result && again == *result);
    } catch (const RunFailure& failure) {
        FUZZ_CHECK(refusal && *refusal == failure.Message());
    }

#if CSVTOTAV_TEST_HAS_X87
    CheckHardAgainstSoft(text, result);
#endif
    CheckShortcuts(text, result);

    const std::optional<ModelNumber> model = ModelGrammar(text, separator);
    if (!model) {
        FUZZ_CHECK(refusal.has_value());
        FUZZ_CHECK_TEXT(*refusal, InvalidMessage(text));
        return 0;
    }
    const std::optional<long double> log10Digits = Log10OfDigits(model->digits);
    const std::int64_t power = model->exponent - model->fraction;
    // Overflow is looked for in the digit accumulator and then in the scaling.
    Verdict verdict = Verdict::Valid;
    if (log10Digits) {
        verdict = OverflowVerdict(*log10Digits);
        if (verdict != Verdict::Invalid && power > 0) {
            const Verdict scaled = OverflowVerdict(*log10Digits + power);
            verdict = scaled == Verdict::Valid ? verdict : scaled;
        }
    }
    if (verdict == Verdict::Invalid) {
        FUZZ_CHECK(refusal.has_value());
        FUZZ_CHECK_TEXT(*refusal, InvalidMessage(text));
        return 0;
    }
    if (verdict == Verdict::EitherWay && refusal) {
        FUZZ_CHECK_TEXT(*refusal, InvalidMessage(text));
        return 0;
    }
    if (refusal) {
        std::fprintf(stderr, "refused: '%s'\n", Escaped(text).c_str());
        FUZZ_CHECK(false);
    }

    FUZZ_CHECK(result->negative == model->negative);
    FUZZ_CHECK(result->exponent != 0x7FFF);
    const bool zero = result->exponent == 0 && result->significand == 0;
    if (!log10Digits || power <= -kScaleLimit) {
        FUZZ_CHECK(zero);
    } else {
        const long double expected = *log10Digits + static_cast<long double>(power);
        if (expected < kLog10Vanishing) {
            FUZZ_CHECK(zero);
        } else if (expected > kLog10Normal) {
            FUZZ_CHECK(!zero && result->exponent != 0);
            if (!(std::fabs(Log10Of(*result) - expected) < 1e-12L)) {
                std::fprintf(stderr, "log10 %.20Lg, expected %.20Lg\n", Log10Of(*result), expected);
                FUZZ_CHECK(false);
            }
        } else if (expected > kLog10Vanishing + 2) {
            FUZZ_CHECK(!zero);  // a subnormal, with few bits left
            FUZZ_CHECK(std::fabs(Log10Of(*result) - expected) < 0.05L);
        }
    }
    CheckFormatFixed(*result, zero ? -10000.0L : Log10Of(*result), separator);
    return 0;
}
