// Writes a point list file of N points for the benchmarks: coordinates in
// the hundred-thousands, either sign, with one to six decimals, from a fixed
// seed, so that every machine gets the same bytes; with "exponent" after
// them, the same coordinates in exponent form ("-5.99578125795e5").
// Usage: make_points N OUTPUT [exponent]

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "random_coordinate.h"

using csvtotav::bench::AppendRandomCoordinate;
using csvtotav::bench::AppendRandomExponentCoordinate;

int main(int argc, char** argv)
{
    const bool exponent = argc == 4 && std::string(argv[3]) == "exponent";
    if (argc != 3 && !exponent) {
        std::fputs("usage: make_points N OUTPUT [exponent]\n", stderr);
        return 2;
    }
    const auto append = exponent ? AppendRandomExponentCoordinate : AppendRandomCoordinate;
    const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror("make_points");
        return 1;
    }
    std::mt19937_64 random(csvtotav::bench::kRandomSeed);
    std::string line;
    for (unsigned long long i = 0; i < count; ++i) {
        line.clear();
        append(line, random);
        line += ',';
        append(line, random);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
