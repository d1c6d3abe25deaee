#pragma once

// What a fuzz target does when its oracle disagrees: print both sides and
// abort, so that libFuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace csvtotav::fuzz {

[[noreturn]] inline void OracleFailure(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: oracle disagrees: %s\n", file, line, what);
    std::abort();
}

// Non-printable bytes as \xNN, so that a report shows the exact text.
inline std::string Escaped(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && byte != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

}  // namespace csvtotav::fuzz

// clang-format off
#define FUZZ_CHECK(condition)                                                  \
    do {                                                                       \
        if (!(condition)) {                                                    \
            ::csvtotav::fuzz::OracleFailure(#condition, __FILE__, __LINE__);   \
        }                                                                      \
    } while (false)
// clang-format on

// Compares two texts and shows both, escaped, when they differ.
// clang-format off
#define FUZZ_CHECK_TEXT(actual, expected)                                                  \
    do {                                                                                   \
        const auto& fuzzActualValue_ = (actual);                                           \
        const auto& fuzzExpectedValue_ = (expected);                                       \
        const std::string_view fuzzActual_ = fuzzActualValue_;                             \
        const std::string_view fuzzExpected_ = fuzzExpectedValue_;                         \
        if (fuzzActual_ != fuzzExpected_) {                                                \
            std::fprintf(stderr, "actual:   '%s'\nexpected: '%s'\n",                       \
                         ::csvtotav::fuzz::Escaped(fuzzActual_).c_str(),                   \
                         ::csvtotav::fuzz::Escaped(fuzzExpected_).c_str());                \
            ::csvtotav::fuzz::OracleFailure(#actual " == " #expected, __FILE__, __LINE__); \
        }                                                                                  \
    } while (false)
// clang-format on
