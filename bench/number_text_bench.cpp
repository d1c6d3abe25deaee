#include <benchmark/benchmark.h>

#include <string>

#include "box_script.h"
#include "number_text.h"

namespace {

using csvtotav::Extended;

void BM_ParseDecimal(benchmark::State& state)
{
    const std::string texts[] = {"123456.789", "-0.5", "98765.4321", "1e-3", "40.48663539", "654321"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(csvtotav::ParseDecimal(texts[i++ % 6]));
    }
}
BENCHMARK(BM_ParseDecimal);

void BM_FormatFixed(benchmark::State& state)
{
    const Extended values[] = {Extended::FromDouble(123456.789), Extended::FromDouble(-0.5),
                               Extended::FromDouble(98765.4321), Extended::FromDouble(1e-3)};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(csvtotav::FormatFixed(values[i++ % 4]));
    }
}
BENCHMARK(BM_FormatFixed);

void BM_FormatBoxLine(benchmark::State& state)
{
    double x = 123456.789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(csvtotav::FormatBoxLine(x, 654321.25, 5));
        x += 0.001;
    }
}
BENCHMARK(BM_FormatBoxLine);

}  // namespace
