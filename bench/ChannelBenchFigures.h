#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "BareCurl.h"

// What the channel tabs' benchmarks share: each case times its product form and its floor in the
// same iteration, so both meet the machine's load alike, and prints for each the min, median and
// max in milliseconds, with the ratio of the medians ("x_floor") beside its goal.
namespace ChannelBench {

using Clock = std::chrono::steady_clock;

template <class Work> double msOf(Work&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

template <class Work> double microsecondsOf(Work&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The min, median and max of `times`, counted under `name` with the unit's suffix.
inline void report(
    benchmark::State& state, const std::string& name, std::vector<double> times, const std::string& unit = "ms")
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters[name + "_min_" + unit] = times.front();
    state.counters[name + "_median_" + unit] = times[times.size() / 2];
    state.counters[name + "_max_" + unit] = times.back();
}

// The product's and the floor's figures, their ratio and the goal for that ratio.
inline void reportBeside(
    benchmark::State& state, const std::vector<double>& product, const std::vector<double>& floor, double goalRatio)
{
    report(state, "product", product);
    report(state, "floor", floor);
    if (!product.empty() && !floor.empty()) {
        state.counters["x_floor"] = medianOf(product) / medianOf(floor);
        state.counters["goal_x_floor"] = goalRatio;
    }
}

// A bare libcurl easy handle with the backend's headers, kept across requests as a client keeps
// its connection.
class BareCurl final : public Bench::BareCurl {
public:
    BareCurl(const std::string& apikey, const std::string& token, const std::vector<std::string>& extraHeaders = {})
        : Bench::BareCurl(headerLines(apikey, token, extraHeaders))
    {
    }

private:
    static std::vector<std::string> headerLines(
        const std::string& apikey, const std::string& token, const std::vector<std::string>& extraHeaders)
    {
        std::vector<std::string> lines { "apikey: " + apikey, "Authorization: Bearer " + token,
            "Accept: application/json", "Content-Type: application/json" };
        lines.insert(lines.end(), extraHeaders.begin(), extraHeaders.end());
        return lines;
    }
};

} // namespace ChannelBench
