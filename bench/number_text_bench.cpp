#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "arithmetic_choice.h"
#include "box_line.h"
#include "coordinate_scan.h"
#include "number_text.h"
#include "random_coordinate.h"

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

// Coordinates as the benchmark files hold them: the hundred-thousands,
// either sign, one to six decimals, in a random order that the branch
// predictor cannot learn.
std::vector<std::string> Coordinates(std::size_t count)
{
    std::mt19937_64 random(csvtotav::bench::kRandomSeed);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        texts.push_back(csvtotav::bench::RandomCoordinate(random));
    }
    return texts;
}

// One coordinate read from a line in the buffer (a comma or line end after it).
void BM_ScanCoordinate(benchmark::State& state)
{
    std::string block;
    std::vector<std::size_t> starts;
    for (const std::string& text : Coordinates(4096)) {
        starts.push_back(block.size());
        block += text + ",\n";
    }
    block += std::string(32, '\n');
    csvtotav::ExtendedPrecisionScope precision;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string_view rest = std::string_view(block).substr(starts[i++ % starts.size()]);
        double value = 0;
        benchmark::DoNotOptimize(csvtotav::ScanCoordinate(rest, '.', value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ScanCoordinate);

// One BOX line of such coordinates, as a run writes it into its block.
// Measured when the digit writing was chosen (core/fixed_form.h): with the
// digits written by a call into another unit, a line took about 70 more
// instructions (callgrind); with std::to_chars in place of WriteDecimal,
// about 5 ns (8%) more.
void BM_FormatBoxLineUnderScope(benchmark::State& state)
{
    csvtotav::ExtendedPrecisionScope precision;
    std::vector<double> values;
    for (const std::string& text : Coordinates(4096)) {
        values.push_back(csvtotav::ParseCoordinate(text));
    }
    char line[csvtotav::kBoxLineMaxLength];
    std::size_t i = 0;
    for (auto _ : state) {
        const double x = values[i++ % values.size()];
        const double y = values[i++ % values.size()];
        benchmark::DoNotOptimize(csvtotav::FormatBoxLineUnderScope(line, x, y, 5.0, '.'));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatBoxLineUnderScope);

// One coordinate in exponent form ("-5.99578125795e5"), whole, as field mode
// and the step-by-step path hand it over: with the x87 (argument 0, where
// the build has it) and with the software type (1). Both take the exact
// path of one operation by table A's entry, and the x87 should be no slower.
void BM_ParseCoordinateExponentForm(benchmark::State& state)
{
    std::mt19937_64 random(csvtotav::bench::kRandomSeed);
    std::vector<std::string> texts;
    for (int i = 0; i < 4096; ++i) {
        std::string text;
        csvtotav::bench::AppendRandomExponentCoordinate(text, random);
        texts.push_back(text);
    }
    const csvtotav::Arithmetic before = csvtotav::ProcessArithmetic();
    csvtotav::SetProcessArithmetic(state.range(0) == 0 ? before : csvtotav::Arithmetic::kSoftware);
    state.SetLabel(csvtotav::ProcessArithmetic() == csvtotav::Arithmetic::kX87 ? "x87" : "software");
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(csvtotav::ParseCoordinate(texts[i++ % texts.size()], '.'));
    }
    csvtotav::SetProcessArithmetic(before);
}
BENCHMARK(BM_ParseCoordinateExponentForm)->Arg(0)->Arg(1);

// The proof every x86 process runs once at start-up: both types' probes.
void BM_ArithmeticProof(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(csvtotav::X87PassesProof());
    }
}
BENCHMARK(BM_ArithmeticProof)->Unit(benchmark::kMicrosecond);

}  // namespace
