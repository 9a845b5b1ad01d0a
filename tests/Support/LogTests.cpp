#include "Support/Log.h"

#include <thread>

#include <gtest/gtest.h>

using Support::Log;

TEST(Log, CaptureSeesLinesFromEveryThreadAndRestoresTheSinkAfterwards)
{
    Log::Capture outer;
    {
        Log::Capture inner;
        std::thread worker([] { Log::info("Corvelle test: from a worker n={}", 1); });
        worker.join();
        Log::error("Corvelle test: on the caller");
        EXPECT_EQ(inner.lines(),
            (std::vector<std::string> { "Corvelle test: from a worker n=1", "Corvelle test: on the caller" }));
    }
    Log::info("Corvelle test: after");
    EXPECT_EQ(outer.lines(), std::vector<std::string> { "Corvelle test: after" });
    EXPECT_TRUE(outer.contains("after"));
    EXPECT_EQ(outer.count("Corvelle test"), 1u);
}
