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
class BareCurl {
public:
    BareCurl(const std::string& apikey, const std::string& token, const std::vector<std::string>& extraHeaders = {})
    {
        easy_ = curl_easy_init();
        headers_ = curl_slist_append(headers_, ("apikey: " + apikey).c_str());
        headers_ = curl_slist_append(headers_, ("Authorization: Bearer " + token).c_str());
        headers_ = curl_slist_append(headers_, "Accept: application/json");
        headers_ = curl_slist_append(headers_, "Content-Type: application/json");
        for (const auto& header : extraHeaders)
            headers_ = curl_slist_append(headers_, header.c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &BareCurl::append);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
    }
    ~BareCurl()
    {
        curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;

    // The status of a GET, its body in `body()`.
    long get(const std::string& url)
    {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        return perform(url);
    }
    // The status of a POST of `payload`.
    long post(const std::string& url, const std::string& payload)
    {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, payload.data());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
        return perform(url);
    }
    const std::string& body() const { return body_; }

private:
    long perform(const std::string& url)
    {
        body_.clear();
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        long status = 0;
        if (curl_easy_perform(easy_) != CURLE_OK)
            return 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    static std::size_t append(char* data, std::size_t size, std::size_t count, void* into)
    {
        static_cast<std::string*>(into)->append(data, size * count);
        return size * count;
    }

    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string body_;
};

} // namespace ChannelBench
