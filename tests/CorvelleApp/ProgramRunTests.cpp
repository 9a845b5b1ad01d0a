#include "ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

std::string turn(long long at, long long late)
{
    return "Corvelle event loop: turn at=" + std::to_string(at) + "ms late=" + std::to_string(late)
        + "ms waited=0ms ran=" + std::to_string(late) + "ms\n";
}

// A stand-in for the program that writes the given turns to its standard error and ends, in a
// scratch folder with the log a case's earlier run left there.
class RunAfterAnEarlierOne : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvelle-program-run-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const char* other = std::getenv("CORVELLE_TEST_PROGRAM");
        if (other != nullptr) {
            previousProgram_ = other;
        }
        // The runs' own choice of the views' disk cache, not this process's.
        const char* cache = std::getenv("QML_DISABLE_DISK_CACHE");
        if (cache != nullptr) {
            previousCache_ = cache;
            ::unsetenv("QML_DISABLE_DISK_CACHE");
        }
    }
    void TearDown() override
    {
        if (previousProgram_) {
            ::setenv("CORVELLE_TEST_PROGRAM", previousProgram_->c_str(), 1);
        } else {
            ::unsetenv("CORVELLE_TEST_PROGRAM");
        }
        if (previousCache_) {
            ::setenv("QML_DISABLE_DISK_CACHE", previousCache_->c_str(), 1);
        }
        std::filesystem::remove_all(folder_);
    }

    // Runs the stand-in to its end after `earlier` was written to the log; the run's own checks
    // come when it is let go.
    void runWriting(const std::string& earlier, const std::string& own)
    {
        std::ofstream(folder_ / "turns") << own;
        const auto log = runScript(earlier, "cat '" + (folder_ / "turns").string() + "' >&2\n", {});
        ASSERT_NE(log.find(own), std::string::npos);
    }
    // Runs a stand-in of `script` to its end with the case's `environment`; its log.
    std::string runScript(
        const std::string& earlier, const std::string& script, const std::vector<std::string>& environment)
    {
        std::ofstream(folder_ / "program.log") << earlier;
        const auto program = folder_ / "program";
        std::ofstream(program) << "#!/bin/sh\n" << script;
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        ::setenv("CORVELLE_TEST_PROGRAM", program.c_str(), 1);
        CorvelleAppTests::ProgramRun run({}, environment, folder_ / "program.log");
        EXPECT_EQ(run.waitForExit(std::chrono::seconds(20)), 0);
        return run.log();
    }

    std::filesystem::path folder_;
    std::optional<std::string> previousProgram_;
    std::optional<std::string> previousCache_;
};

const long long limit = CorvelleAppTests::ProgramRun::lateLimitMs;
const long long launch = CorvelleAppTests::ProgramRun::launchMs;

} // namespace

// An earlier run long before: the new run's slow first turns are its own launch's.
TEST_F(RunAfterAnEarlierOne, CountsTheLaunchFromItsOwnFirstTurn)
{
    const std::string earlier = turn(1000, 0) + turn(1020, 0);
    runWriting(earlier, turn(100000, 0) + turn(100020, 0) + turn(100040 + limit + 100, limit + 100));
}

// A late turn in the earlier run's part of the log was that run's to report, not this one's.
TEST_F(RunAfterAnEarlierOne, LeavesTheEarlierRunsTurnsToIt)
{
    const std::string earlier
        = turn(1000, 0) + turn(1000 + launch + 100, 0) + turn(1000 + launch + 200 + limit, limit + 100);
    runWriting(earlier, turn(100000, 0) + turn(100020, 0));
}

// A run's own late turn after its launch still fails the run.
TEST_F(RunAfterAnEarlierOne, StillReportsItsOwnLateTurnAfterItsLaunch)
{
    const std::string earlier = turn(1000, 0) + turn(1020, 0);
    const std::string own = turn(100000, 0) + turn(100000 + launch + 100, 0)
        + turn(100000 + launch + 200 + limit, limit + 100);
    EXPECT_NONFATAL_FAILURE(runWriting(earlier, own), "the program's event loop stopped for");
}

// The runs write no disk cache of compiled views unless the case names a cache folder of its own
// or says itself whether to write one.
TEST_F(RunAfterAnEarlierOne, WritesNoDiskCacheOfViewsUnlessTheCaseNamesItsCacheOrAsks)
{
    struct Case {
        std::vector<std::string> environment;
        const char* seen;
    };
    const std::vector<Case> cases {
        { {}, "cache=[1]" },
        { { "XDG_CACHE_HOME=" + (folder_ / "cache").string() }, "cache=[]" },
        { { "QML_DISABLE_DISK_CACHE=0" }, "cache=[0]" },
    };
    for (const auto& test : cases) {
        const auto log = runScript("", "echo \"cache=[$QML_DISABLE_DISK_CACHE]\" >&2\n", test.environment);
        EXPECT_NE(log.find(test.seen), std::string::npos) << log;
    }
}
