#include <gtest/gtest.h>

#include "CoordinatorFixture.h"

using namespace CoordinatorTesting;
using AppCore::Activity;

TEST(DictationCoordinatorPress, ResolvesTheModeListensAndStartsTheStream)
{
    Harness h;
    h.streamer = std::make_shared<ScriptedStreamer>();
    h.frontmost->bundleID = std::nullopt;
    h.frontmost->modeResolutionBundleID = "com.example.mail";
    auto coordinator = h.make();
    Support::Log::Capture log;

    coordinator->press();

    EXPECT_TRUE(log.contains("dictation mode=" + h.mode.name + " app=self/nil"));
    EXPECT_TRUE(h.hasEvent("resolve:com.example.mail"));
    EXPECT_TRUE(h.hasEvent("activeMode:" + h.mode.name));
    EXPECT_EQ(coordinator->activity(), Activity::listening);
    EXPECT_EQ(coordinator->generation(), 1);
    ASSERT_EQ(h.streamer->beginRates.size(), 1u);
    EXPECT_EQ(h.streamer->beginRates[0], 16000);
    EXPECT_EQ(h.streamer->lastSignals->appTarget, std::nullopt);
    EXPECT_EQ(h.streamer->lastSignals->languageHint, "en");
}
