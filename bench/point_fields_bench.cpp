// The points of a file read from memory, without the script: the line
// reader of the default mode against field mode's FieldReader over the same
// numbers, bare and as a quoted export, so that the cost of the splitter is
// seen apart from the disk and the BOX lines.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "extended.h"
#include "file_system.h"
#include "memory_file_system.h"
#include "number_text.h"
#include "point_fields.h"
#include "point_list.h"
#include "random_coordinate.h"

namespace {

using namespace csvtotav;

constexpr std::size_t kPoints = 200000;
constexpr std::size_t kBlockSize = 65536;

using bench::RandomCoordinate;

// "x,y" lines, as make_points writes them.
const std::string& BareFile()
{
    static const std::string bytes = [] {
        std::mt19937_64 random(bench::kRandomSeed);
        std::string file;
        for (std::size_t i = 0; i < kPoints; ++i) {
            file += RandomCoordinate(random) + ',' + RandomCoordinate(random) + '\n';
        }
        return file;
    }();
    return bytes;
}

// The same points as a GIS tool exports them: a header, a quoted name that
// holds the separator, tabs and CR LF.
const std::string& QuotedFile()
{
    static const std::string bytes = [] {
        std::mt19937_64 random(bench::kRandomSeed);
        std::string file = "\"id\"\t\"name\"\t\"x\"\t\"y\"\r\n";
        for (std::size_t i = 0; i < kPoints; ++i) {
            const std::string x = RandomCoordinate(random);
            file += std::to_string(i) + "\t\"Point\t" + std::to_string(i) + "\"\t" + x + '\t' +
                    RandomCoordinate(random) + "\r\n";
        }
        return file;
    }();
    return bytes;
}

void ReportBytes(benchmark::State& state, const std::string& bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}

// The default mode's loop: ReadNextPoint, which takes the plain shortcut
// where it can.
void BM_LinePoints(benchmark::State& state)
{
    const std::string& bytes = BareFile();
    test::MemoryFileSystem file(bytes);
    ScopedFileSystem scope(file);
    ExtendedPrecisionScope precision;
    for (auto _ : state) {
        FileHandle handle;
        file.Rewind();
        file.OpenForReading("", handle);
        PointListReader reader(handle, kBlockSize);
        double sum = 0;
        do {
            if (const std::optional<Point> read = ReadNextPoint(reader)) {
                sum += read->x;
            }
        } while (!AtEndOfPoints(reader));
        benchmark::DoNotOptimize(sum);
    }
    ReportBytes(state, bytes);
}
BENCHMARK(BM_LinePoints)->Unit(benchmark::kMillisecond);

void FieldPoints(benchmark::State& state, const std::string& bytes, const FieldLayout& layout)
{
    test::MemoryFileSystem file(bytes);
    ScopedFileSystem scope(file);
    ExtendedPrecisionScope precision;
    for (auto _ : state) {
        FileHandle handle;
        file.Rewind();
        file.OpenForReading("", handle);
        FieldReader reader(handle, layout, kBlockSize);
        double sum = 0;
        do {
            if (const std::optional<Point> point = ReadNextFieldPoint(reader)) {
                sum += point->x;
            }
        } while (!AtEndOfFields(reader));
        benchmark::DoNotOptimize(sum);
    }
    ReportBytes(state, bytes);
}

void BM_FieldPoints(benchmark::State& state) { FieldPoints(state, BareFile(), FieldLayout{}); }
BENCHMARK(BM_FieldPoints)->Unit(benchmark::kMillisecond);

// Every record holds a quote, so every one is gathered byte by byte.
void BM_FieldPointsQuoted(benchmark::State& state)
{
    FieldPoints(state, QuotedFile(), FieldLayout{'\t', true, {0, "x"}, {0, "y"}});
}
BENCHMARK(BM_FieldPointsQuoted)->Unit(benchmark::kMillisecond);

}  // namespace
