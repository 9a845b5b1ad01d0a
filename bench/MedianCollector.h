#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Keeps the median of every benchmark, to print ratios once all have run, and whether any case
// stopped with an error.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            failed = failed || run.error_occurred;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> medians;
    bool failed = false;
};
