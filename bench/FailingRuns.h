#pragma once

#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

namespace Bench {

// A benchmark program's exit status: 1 when it ran no case or a case stopped with an error, so
// that a run that measured nothing never ends as a success.
inline int exitStatus(std::size_t ran, bool failed)
{
    return ran == 0 || failed ? 1 : 0;
}

// The default display reporter, noting whether any case stopped with an error
// (`State::SkipWithError`).
class FailureNotingReporter final : public benchmark::BenchmarkReporter {
public:
    FailureNotingReporter()
        : shown_(benchmark::CreateDefaultDisplayReporter())
    {
    }

    bool ReportContext(const Context& context) override
    {
        pass();
        return shown_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& report) override
    {
        for (const auto& run : report)
            failed_ = failed_ || run.error_occurred;
        shown_->ReportRuns(report);
    }
    void Finalize() override { shown_->Finalize(); }

    bool failed() const { return failed_; }

private:
    // The streams the library gives this reporter, handed on.
    void pass()
    {
        shown_->SetOutputStream(&GetOutputStream());
        shown_->SetErrorStream(&GetErrorStream());
    }

    // The library's own, kept by it for the process.
    benchmark::BenchmarkReporter* shown_;
    bool failed_ = false;
};

// Runs the benchmarks the command line names; the program's exit status: 1 when the command
// line is wrong, when it names no benchmark, or when any case stopped with an error, so that a
// run that measured nothing never ends as a success.
inline int runSpecifiedBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FailureNotingReporter reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return exitStatus(ran, reporter.failed());
}

} // namespace Bench
