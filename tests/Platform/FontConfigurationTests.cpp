#include "Platform/FontConfiguration.h"

#include <gtest/gtest.h>

#include <thread>

// The program reads the font configuration on a worker before its application object exists:
// the fontconfig that QtGui loaded answers, from any thread and more than once.
TEST(FontConfiguration, IsReadThroughTheFontconfigThatQtGuiLoadedFromAnyThread)
{
    bool readOnWorker = false;
    std::thread worker([&readOnWorker] { readOnWorker = Platform::readFontConfiguration(); });
    worker.join();
    EXPECT_TRUE(readOnWorker);
    EXPECT_TRUE(Platform::readFontConfiguration());
}
