// Writes a point list file of N points for the benchmarks: coordinates in
// the hundred-thousands, either sign, with one to six decimals, from a fixed
// seed, so that every machine gets the same bytes.
// Usage: make_points N OUTPUT

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "random_coordinate.h"

using csvtotav::bench::AppendRandomCoordinate;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: make_points N OUTPUT\n", stderr);
        return 2;
    }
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
        AppendRandomCoordinate(line, random);
        line += ',';
        AppendRandomCoordinate(line, random);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
