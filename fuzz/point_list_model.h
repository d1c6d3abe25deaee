#pragma once

// A whole-buffer model of the point list's line rules, written apart from
// the streaming reader so that the two can be compared: lines end at LF,
// every CR is dropped, a byte 26 that starts a line ends the data, and a
// line is split at its last comma. Also the file layer the point list
// targets read through: the shared one in memory, its reads dealt by seed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memory_file_system.h"

namespace csvtotav::fuzz {

inline constexpr const char* kPointListName = "points.csv";
inline constexpr const char* kBoxScriptName = "boxes.scr";

// How many bytes read number `readNumber` (1-based) delivers when `request`
// are asked for: the whole request half of the time, else 1 to request.
// A pure function of its arguments, so an oracle can replay the reads.
inline std::size_t ChunkSize(std::uint64_t seed, std::size_t readNumber, std::size_t request)
{
    std::uint64_t z = seed * 0x9E3779B97F4A7C15u + readNumber;  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    if (request == 0 || (z & 1) == 0) {
        return request;
    }
    return 1 + static_cast<std::size_t>((z >> 1) % request);
}

// The point list in memory, its reads dealt by ChunkSize with `seed`.
inline test::MemoryFileSystem DealtPointList(std::string_view bytes, std::uint64_t seed)
{
    test::MemoryFileSystem files{std::string(bytes)};
    files.chunk = [seed](std::size_t readNumber, std::size_t request) { return ChunkSize(seed, readNumber, request); };
    return files;
}

inline constexpr std::size_t kNoFailure = static_cast<std::size_t>(-1);

struct ModelLines {
    std::vector<std::string> lines;  // in the order a run takes them
    bool readFails = false;          // a read fails after the last of them
};

// The lines a run takes from `bytes`: one line, then the end test, and so on
// until the end test finds no data or a 26. Looking at the byte at offset
// `failAt` or beyond fails, as the failing read would (kNoFailure: never).
inline ModelLines ModelPointLines(std::string_view bytes, std::size_t failAt)
{
    struct ReadFails {};
    ModelLines model;
    std::size_t pos = 0;
    const auto look = [&](std::size_t i) -> int {
        if (i >= failAt) {
            throw ReadFails{};
        }
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    };
    try {
        while (true) {
            if (look(pos) == 26) {
                model.lines.emplace_back();  // the data ends; the run's first read gives an empty line
                break;
            }
            std::string text;
            for (int c = look(pos); c >= 0; c = look(pos)) {
                ++pos;
                if (c == '\n') {
                    break;
                }
                if (c != '\r') {
                    text += static_cast<char>(c);
                }
            }
            model.lines.push_back(std::move(text));
            const int next = look(pos);
            if (next < 0 || next == 26) {
                break;
            }
        }
    } catch (const ReadFails&) {
        model.readFails = true;
    }
    return model;
}

// Where read number `failingRead` of a reader asking for `request` bytes a
// time would begin: the bytes the reads before it deliver, or kNoFailure
// when one of those already meets the end of the data.
inline std::size_t FailingReadOffset(std::size_t size, std::uint64_t seed, std::size_t failingRead, std::size_t request)
{
    if (failingRead == 0) {
        return kNoFailure;
    }
    std::size_t offset = 0;
    for (std::size_t read = 1; read < failingRead; ++read) {
        const std::size_t got = std::min(size - offset, ChunkSize(seed, read, request));
        if (got == 0) {
            return kNoFailure;
        }
        offset += got;
    }
    return offset;
}

// The x and y texts of a line: the bytes before and after its last comma.
inline std::optional<std::pair<std::string, std::string>> ModelSplit(const std::string& line)
{
    std::optional<std::size_t> lastComma;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            lastComma = i;
        }
    }
    if (!lastComma) {
        return std::nullopt;
    }
    return std::make_pair(line.substr(0, *lastComma), line.substr(*lastComma + 1));
}

}  // namespace csvtotav::fuzz
