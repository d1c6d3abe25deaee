#pragma once

// The coordinates of the benchmarks' point lists, as make_points writes them.

#include <cstdint>
#include <random>
#include <string>

namespace csvtotav::bench {

// Every generator starts here, so that every machine gets the same bytes.
inline constexpr std::uint64_t kRandomSeed = 20261215;

// Appends one coordinate: the hundred-thousands, either sign, one to six
// decimals, in a random order that the branch predictor cannot learn.
inline void AppendRandomCoordinate(std::string& text, std::mt19937_64& random)
{
    const std::uint64_t bits = random();
    if (bits & 1) {
        text += '-';
    }
    text += std::to_string(100000 + (bits >> 1) % 900000);
    text += '.';
    const int decimals = 1 + static_cast<int>((bits >> 24) % 6);
    std::uint64_t fraction = bits >> 32;
    for (int i = 0; i < decimals; ++i) {
        text += static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
}

inline std::string RandomCoordinate(std::mt19937_64& random)
{
    std::string text;
    AppendRandomCoordinate(text, random);
    return text;
}

// The same coordinate in exponent form, as a spreadsheet or a GIS writes
// it: one digit before the separator and the power of ten after "e"
// ("-5.99578125795e5" for -599578.125795).
inline void AppendRandomExponentCoordinate(std::string& text, std::mt19937_64& random)
{
    std::string plain;
    AppendRandomCoordinate(plain, random);
    const std::size_t first = plain[0] == '-' ? 1 : 0;
    const std::size_t separator = plain.find('.');
    text += plain.substr(0, first + 1);
    text += '.';
    text += plain.substr(first + 1, separator - first - 1);
    text += plain.substr(separator + 1);
    text += 'e';
    text += std::to_string(separator - first - 1);
}

}  // namespace csvtotav::bench
