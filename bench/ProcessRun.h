#pragma once

#include <memory>

#include <benchmark/benchmark.h>

#include "FailingRuns.h"

// The one state of a desktop benchmark program (its QApplication, its private desktop, the
// objects its cases share), made on first use and ended by `runBenchmarks` before `main`
// returns: a QApplication left to the exit handlers dies in its destructor, and its desktop
// would then outlive the program.
template <class Run> class ProcessRun {
public:
    Run& get()
    {
        if (!run_)
            run_ = std::make_unique<Run>();
        return *run_;
    }
    void end() { run_.reset(); }

private:
    std::unique_ptr<Run> run_;
};

// The benchmarks the command line names, then `processRun` ended; the program's exit status,
// 1 when a case stopped with an error or none ran (Bench::runSpecifiedBenchmarks).
template <class Run> int runBenchmarks(int argc, char** argv, ProcessRun<Run>& processRun)
{
    const int status = Bench::runSpecifiedBenchmarks(argc, argv);
    processRun.end();
    return status;
}
