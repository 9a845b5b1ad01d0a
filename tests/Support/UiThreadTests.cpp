#include "Support/UiThread.h"

#include <thread>

#include <gtest/gtest.h>

#include "Support/Log.h"

// The thread that adopted the UI thread's part hears of every blocking operation it runs, in the
// builds with assertions; any other thread runs them unremarked.
TEST(UiThread, ABlockingOperationWritesItsLineOnlyOnTheThreadThatIsTheUIThread)
{
    Support::Log::Capture log;
    std::thread ui([] {
        Support::UiThread::adopt();
        EXPECT_TRUE(Support::UiThread::isCurrent());
        Support::UiThread::expectOff("the store");
    });
    ui.join();
    EXPECT_FALSE(Support::UiThread::isCurrent());
    Support::UiThread::expectOff("the store");
#ifndef NDEBUG
    EXPECT_EQ(log.count("Corvelle UI thread blocked: the store"), 1u);
#else
    EXPECT_EQ(log.count("Corvelle UI thread blocked: "), 0u);
#endif
}
