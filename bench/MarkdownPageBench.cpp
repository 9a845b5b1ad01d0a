// A page written by a channel member, parsed into blocks as the hub's Markdown view does, beside
// md4c (a CommonMark parser in C, with tables, walking every block, span and text run) on the same
// bytes in the same iteration: the least any parser pays to know the page's blocks.
// The pages: table header and separator pairs of two cells, ended by one row of one cell, so that
// no pair makes a table (every header's body runs down to the odd row), at 16, 32, 56 and 112 KB;
// and the same 56 KB without the odd row (every pair a table). Reported in milliseconds (min,
// median, max over the iterations), and "x_floor", the median against md4c's. Goal: the parse
// grows with the page's length, not its square: x_floor stays flat from 16 KB to 112 KB, and the
// 56 KB page parses in well under a 60 Hz frame.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <md4c.h>

#include <benchmark/benchmark.h>

#include "FailingRuns.h"
#include "ZibboCore/ZibboMarkdown.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Ending { oddRow, none };

std::string tablePairs(std::size_t bytes, Ending ending)
{
    const std::string pair = "| A | B |\n|---|---|\n";
    std::string page;
    page.reserve(bytes + pair.size());
    while (page.size() + pair.size() <= bytes)
        page += pair;
    if (ending == Ending::oddRow)
        page += "| odd |\n";
    return page;
}

int count(void* counter)
{
    ++*static_cast<long*>(counter);
    return 0;
}

long md4cWalk(const std::string& text)
{
    MD_PARSER parser {};
    parser.flags = MD_FLAG_TABLES;
    parser.enter_block = [](MD_BLOCKTYPE, void*, void* counter) { return count(counter); };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void* counter) { return count(counter); };
    parser.enter_span = [](MD_SPANTYPE, void*, void* counter) { return count(counter); };
    parser.leave_span = [](MD_SPANTYPE, void*, void* counter) { return count(counter); };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void* counter) { return count(counter); };
    long counter = 0;
    md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &counter);
    return counter;
}

template <class Work> double millisecondsOf(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(benchmark::State& state, const std::string& name, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    state.counters[name + "_min_ms"] = times.front();
    state.counters[name + "_median_ms"] = times[times.size() / 2];
    state.counters[name + "_max_ms"] = times.back();
}

void parseBeside(benchmark::State& state, Ending ending)
{
    const std::string page = tablePairs(std::size_t(state.range(0)) * 1024, ending);
    std::vector<double> parsed, floor;
    for (auto _ : state) {
        std::size_t blocks = 0;
        parsed.push_back(millisecondsOf([&] { blocks = ZibboCore::ZibboMarkdown::parse(page).size(); }));
        floor.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(md4cWalk(page)); }));
        if (blocks == 0) {
            state.SkipWithError("the page gave no blocks");
            return;
        }
    }
    report(state, "parse", parsed);
    report(state, "md4c", floor);
    state.counters["x_floor"] = medianOf(parsed) / medianOf(floor);
    state.counters["bytes"] = double(page.size());
}

void BM_RaggedTablePage(benchmark::State& state)
{
    parseBeside(state, Ending::oddRow);
}

void BM_TablePage(benchmark::State& state)
{
    parseBeside(state, Ending::none);
}

} // namespace

BENCHMARK(BM_RaggedTablePage)->Arg(16)->Arg(32)->Arg(56)->Arg(112)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TablePage)->Arg(56)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}
