// The floor of a run through 128-byte buffers: reads a file 128 bytes a call
// and writes a given number of bytes 128 bytes a call, converting nothing.
// An optional fourth argument sets another block size (at most 65536).
// Usage: bare_block_copy INPUT OUTPUT OUTPUT_BYTES [BLOCK_SIZE]

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fputs("usage: bare_block_copy INPUT OUTPUT OUTPUT_BYTES [BLOCK_SIZE]\n", stderr);
        return 2;
    }
    constexpr size_t kLargestBlock = 65536;
    const size_t block = argc == 5 ? std::strtoul(argv[4], nullptr, 10) : 128;
    if (block == 0 || block > kLargestBlock) {
        std::fputs("bare_block_copy: BLOCK_SIZE must be 1 to 65536\n", stderr);
        return 2;
    }
    const int in = open(argv[1], O_RDONLY);
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) {
        std::perror("bare_block_copy");
        return 1;
    }
    static char buffer[kLargestBlock];
    while (read(in, buffer, block) > 0) {
    }
    unsigned long long remaining = std::strtoull(argv[3], nullptr, 10);
    while (remaining > 0) {
        const size_t size = remaining < block ? static_cast<size_t>(remaining) : block;
        if (write(out, buffer, size) != static_cast<ssize_t>(size)) {
            std::perror("bare_block_copy");
            return 1;
        }
        remaining -= size;
    }
    close(in);
    return close(out) == 0 ? 0 : 1;
}
