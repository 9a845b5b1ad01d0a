#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

// How a first-frame time reads to a user: the 60 Hz frames it spans, as the counter "frames_60Hz"
// (the mean over the iterations, given their summed milliseconds). Goal for a panel the user
// asked for: within 6 frames, 100 ms, the most a response can take and still read as at once.
inline void countFrames(benchmark::State& state, double summedMs)
{
    state.counters["frames_60Hz"] = benchmark::Counter(summedMs / (1000.0 / 60), benchmark::Counter::kAvgIterations);
}

// Seconds of CPU this process has used, every thread counted.
inline double processCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}


// The extremes of a benchmark's repetitions, as statistics of their own ("min", "max").
inline double statisticMinimum(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}
inline double statisticMaximum(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}
