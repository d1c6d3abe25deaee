/*
 * Checks the three power-of-ten tables against values computed exactly here. BigInteger builds
 * 10^k by repeated multiplication by 10. NearestExtended takes the top 64 bits of that number and
 * rounds them to nearest, ties to even. ExpectEntry compares the two values as hex text, so a
 * failure prints both. The second test checks that scaling 1 by 10^(32j) or 10^(512i) returns the
 * matching B or C entry exactly, with its exponent biased by 16383.
 */
#include "power_of_ten_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "number_text.h"

namespace csvtotav {
namespace {

// An unsigned integer of any size, little-endian 32-bit limbs: just enough
// to hold 10^k exactly and read off its leading bits.
class BigInteger {
public:
    explicit BigInteger(std::uint32_t value)
        : limbs_{value}
    {
    }

    void MultiplyBy(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            // Cannot overflow: (2^32-1)·(2^32-1) + (2^32-1) is below 2^64, so the carry always
            // fits in 32 bits.
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        }
    }

    int BitLength() const
    {
        // Relies on the top limb being nonzero, which holds because the value starts at 1 and only
        // a nonzero carry is appended; e.g. 10 gives 0·32 + 4 = 4 bits.
        int bits = static_cast<int>(limbs_.size() - 1) * 32;
        for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) {
            ++bits;
        }
        return bits;
    }

    bool Bit(int index) const
    {
        // Positions below bit 0 read as zero, so for 10^k under 2^64 the significand is
        // zero-padded and no rounding happens; e.g. k=0 gives 1<<63, exponent 0.
        if (index < 0) {
            return false;
        }
        return ((limbs_[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u) != 0;
    }

    bool AnyBitBelow(int index) const
    {
        for (int i = 0; i < index; ++i) {
            if (Bit(i)) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::uint32_t> limbs_;
};

// The 64-bit significand nearest to 10^k, ties to even, and its exponent.
PowerOfTenEntry NearestExtended(int k)
{
    BigInteger power(1);
    for (int i = 0; i < k; ++i) {
        power.MultiplyBy(10);
    }
    const int top = power.BitLength() - 1;
    std::uint64_t significand = 0;
    for (int i = 0; i < 64; ++i) {
        significand = (significand << 1) | (power.Bit(top - i) ? 1u : 0u);
    }
    // The exponent is the leading bit's position: the value is about significand·2^(exponent-63).
    int exponent = top;
    // Round up when the first dropped bit is set and either a lower bit is set (above half) or the
    // significand is odd (exact tie, ties to even).
    const int roundBit = top - 64;
    if (power.Bit(roundBit) && (power.AnyBitBelow(roundBit) || (significand & 1u) != 0)) {
        // All ones plus one wraps to 0, which stands for 2^64: that is 1<<63 with the exponent one
        // higher.
        if (++significand == 0) {
            significand = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    return {significand, exponent};
}

void ExpectEntry(const PowerOfTenEntry& entry, int k)
{
    const PowerOfTenEntry exact = NearestExtended(k);
    char expected[48];
    char actual[48];
    std::snprintf(expected, sizeof expected, "%016llx p%d", static_cast<unsigned long long>(exact.significand),
                  exact.exponent);
    std::snprintf(actual, sizeof actual, "%016llx p%d", static_cast<unsigned long long>(entry.significand),
                  entry.exponent);
    EXPECT_STREQ(expected, actual) << "10^" << k;
}

TEST(PowerOfTenTablesTest, EveryEntryIsTheNearestExtendedValue)
{
    // Table A holds 10^0 to 10^31, B holds 10^(32j) at index j-1, and C holds 10^(512i) at index
    // i-1.
    for (int i = 0; i < 32; ++i) {
        ExpectEntry(kPowersOfTenA[static_cast<std::size_t>(i)], i);
    }
    for (int j = 1; j <= 15; ++j) {
        ExpectEntry(kPowersOfTenB[static_cast<std::size_t>(j - 1)], 32 * j);
    }
    for (int i = 1; i <= 9; ++i) {
        ExpectEntry(kPowersOfTenC[static_cast<std::size_t>(i - 1)], 512 * i);
    }
}

TEST(PowerOfTenTablesTest, ScalingUsesEachTableEntryAlone)
{
    // 1 times 10^(32j) multiplies by 10^0 and the B entry only: exactly that entry.
    const Extended one = Extended::FromUint64(1);
    for (int j = 1; j <= 15; ++j) {
        const ExtendedBits bits = ScaleByPowerOfTen(one, 32 * j).Bits();
        EXPECT_EQ(kPowersOfTenB[static_cast<std::size_t>(j - 1)].significand, bits.significand) << j;
        // Entries store the unbiased exponent, while Bits() returns it biased by 16383.
        EXPECT_EQ(kPowersOfTenB[static_cast<std::size_t>(j - 1)].exponent + 16383, bits.exponent) << j;
    }
    for (int i = 1; i <= 9; ++i) {
        const ExtendedBits bits = ScaleByPowerOfTen(one, 512 * i).Bits();
        EXPECT_EQ(kPowersOfTenC[static_cast<std::size_t>(i - 1)].significand, bits.significand) << i;
        EXPECT_EQ(kPowersOfTenC[static_cast<std::size_t>(i - 1)].exponent + 16383, bits.exponent) << i;
    }
}

}  // namespace
}  // namespace csvtotav
