// The plain C++ program a user might write for the job: stdio, strtod and
// "%.5f" in double precision. A contender in bench/compare.sh, not part of
// the tool: its digits differ from the tool's where double and extended
// rounding part.
// Usage: stdio_convert INPUT OUTPUT [BOX_SIZE]

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: stdio_convert INPUT OUTPUT [BOX_SIZE]\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (in == nullptr || out == nullptr) {
        std::perror("stdio_convert");
        return 1;
    }
    const double half = (argc > 3 ? std::strtod(argv[3], nullptr) : 10.0) / 2;
    std::fputs("ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR 72\r\n", out);
    char line[4096];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        char* comma = std::strrchr(line, ',');
        if (comma == nullptr) {
            continue;
        }
        *comma = '\0';
        const double x = std::strtod(line, nullptr);
        const double y = std::strtod(comma + 1, nullptr);
        std::fprintf(out, "BOX %.5f,%.5f %.5f,%.5f\r\n", x - half, y - half, x + half, y + half);
    }
    std::fputs("SELREST\r\nGETSETTINGS\r\nECON\r\n", out);
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
