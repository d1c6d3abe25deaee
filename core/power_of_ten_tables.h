#pragma once

// The extended values nearest to exact powers of ten (ties to even), as
// significand and unbiased binary exponent: 10^k = significand * 2^(exponent-63).
// Repeated multiplication does not give these for the large entries; a test
// recomputes every entry from the exact integer 10^k.

#include <array>
#include <cstdint>

namespace csvtotav {

struct PowerOfTenEntry {
    std::uint64_t significand;
    int exponent;
};

// 10^0 ... 10^31; exact up to 10^27 (5^27 < 2^64 < 5^28).
inline constexpr std::array<PowerOfTenEntry, 32> kPowersOfTenA = {{
    // clang-format off
    {0x8000000000000000u, 0},   {0xA000000000000000u, 3},   {0xC800000000000000u, 6},
    {0xFA00000000000000u, 9},   {0x9C40000000000000u, 13},  {0xC350000000000000u, 16},
    {0xF424000000000000u, 19},  {0x9896800000000000u, 23},  {0xBEBC200000000000u, 26},
    {0xEE6B280000000000u, 29},  {0x9502F90000000000u, 33},  {0xBA43B74000000000u, 36},
    {0xE8D4A51000000000u, 39},  {0x9184E72A00000000u, 43},  {0xB5E620F480000000u, 46},
    {0xE35FA931A0000000u, 49},  {0x8E1BC9BF04000000u, 53},  {0xB1A2BC2EC5000000u, 56},
    {0xDE0B6B3A76400000u, 59},  {0x8AC7230489E80000u, 63},  {0xAD78EBC5AC620000u, 66},
    {0xD8D726B7177A8000u, 69},  {0x878678326EAC9000u, 73},  {0xA968163F0A57B400u, 76},
    {0xD3C21BCECCEDA100u, 79},  {0x84595161401484A0u, 83},  {0xA56FA5B99019A5C8u, 86},
    {0xCECB8F27F4200F3Au, 89},  {0x813F3978F8940984u, 93},  {0xA18F07D736B90BE5u, 96},
    {0xC9F2C9CD04674EDFu, 99},  {0xFC6F7C4045812296u, 102},
    // clang-format on
}};

// 10^(32*j) for j = 1 ... 15 (10^32 ... 10^480); index j-1.
inline constexpr std::array<PowerOfTenEntry, 15> kPowersOfTenB = {{
    // clang-format off
    {0x9DC5ADA82B70B59Eu, 106},  {0xC2781F49FFCFA6D5u, 212},  {0xEFB3AB16C59B14A3u, 318},
    {0x93BA47C980E98CE0u, 425},  {0xB616A12B7FE617AAu, 531},  {0xE070F78D3927556Bu, 637},
    {0x8A5296FFE33CC930u, 744},  {0xAA7EEBFB9DF9DE8Eu, 850},  {0xD226FC195C6A2F8Cu, 956},
    // clang-format on
    {0x81842F29F2CCE376u, 1063},
    {0x9FA42700DB900AD2u, 1169},
    {0xC4C5E310AEF8AA17u, 1275},
    {0xF28A9C07E9B09C59u, 1381},
    {0x957A4AE1EBF7F3D4u, 1488},
    {0xB83ED8DC0795A262u, 1594},
}};

// 10^(512*i) for i = 1 ... 9 (10^512 ... 10^4608); index i-1.
inline constexpr std::array<PowerOfTenEntry, 9> kPowersOfTenC = {{
    // clang-format off
    {0xE319A0AEA60E91C7u, 1700},  {0xC976758681750C17u, 3401},  {0xB2B8353B3993A7E4u, 5102},
    {0x9E8B3B5DC53D5DE5u, 6803},  {0x8CA554C020A1F0A6u, 8504},  {0xF9895D25D88B5A8Bu, 10204},
    // clang-format on
    {0xDD5DC8A2BF27F3F8u, 11905},
    {0xC46052028A20979Bu, 13606},
    {0xAE3511626ED559F0u, 15307},
}};

}  // namespace csvtotav
