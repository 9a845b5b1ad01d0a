#include "CallCapture/MicSilenceDetector.h"

#include <gtest/gtest.h>

using namespace CallCapture;

namespace {

MicSilenceDetector callMicDetector()
{
    return MicSilenceDetector(60, 200, 15, 3);
}

using MicVerdict = std::optional<MicSilenceDetector::Verdict>;

// Feeds one chunk per half second from `from` to `to` (inclusive), the opposite side first at
// each time; returns the times at which the detector answered, with its verdicts.
std::vector<std::pair<double, MicSilenceDetector::Verdict>> feedMic(
    MicSilenceDetector& detector, double from, double to, double micEnergy, double systemEnergy)
{
    std::vector<std::pair<double, MicSilenceDetector::Verdict>> verdicts;
    for (double t = from; t <= to + 1e-9; t += 0.5) {
        detector.systemChunk(systemEnergy, t);
        if (auto verdict = detector.micChunk(micEnergy, t)) {
            verdicts.emplace_back(t, *verdict);
        }
    }
    return verdicts;
}

} // namespace

TEST(MicSilenceDetector, FiresAfterFifteenSilentSecondsWhileTheOtherSideTalks)
{
    auto detector = callMicDetector();
    const auto verdicts = feedMic(detector, 0, 30, 10, 250);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_DOUBLE_EQ(verdicts[0].first, 15);
    EXPECT_EQ(verdicts[0].second, MicSilenceDetector::Verdict::fire);
    EXPECT_TRUE(detector.hasFired());

    auto quiet = callMicDetector();
    EXPECT_TRUE(feedMic(quiet, 0, 60, 10, 199).empty()) << "system energy below 200 is no activity";
    EXPECT_FALSE(quiet.hasFired());

    auto boundary = callMicDetector();
    boundary.systemChunk(200, 0);
    EXPECT_EQ(boundary.micChunk(59.9, 0), std::nullopt);
    EXPECT_EQ(boundary.micChunk(59.9, 15), MicVerdict(MicSilenceDetector::Verdict::fire))
        << "a system chunk of exactly 200 is activity";
    auto heard = callMicDetector();
    heard.systemChunk(500, 0);
    heard.micChunk(10, 0);
    EXPECT_EQ(heard.micChunk(60, 10), std::nullopt);
    EXPECT_EQ(heard.micChunk(10, 20), std::nullopt) << "a chunk of exactly 60 is heard and restarts the silence";
}

TEST(MicSilenceDetector, RecoversAfterThreeLoudSecondsAndNeverFiresTwice)
{
    auto detector = callMicDetector();
    feedMic(detector, 0, 20, 10, 250);
    ASSERT_TRUE(detector.hasFired());

    EXPECT_EQ(detector.micChunk(300, 40.0), std::nullopt);
    EXPECT_EQ(detector.micChunk(300, 41.5), std::nullopt);
    EXPECT_EQ(detector.micChunk(10, 42.0), std::nullopt) << "a silent chunk restarts the three seconds";
    EXPECT_EQ(detector.micChunk(300, 42.5), std::nullopt);
    EXPECT_EQ(detector.micChunk(300, 45.0), std::nullopt);
    EXPECT_EQ(detector.micChunk(300, 45.5), MicVerdict(MicSilenceDetector::Verdict::recovered));

    EXPECT_TRUE(feedMic(detector, 50, 100, 10, 250).empty());
}

TEST(MicSilenceDetector, ResetRunCountsSilenceFromTheFirstChunkAfterAPause)
{
    auto detector = callMicDetector();
    feedMic(detector, 0, 10, 10, 250);
    detector.resetRun();
    // Resumed at 100 s: the silence that began at 0 s no longer counts.
    const auto verdicts = feedMic(detector, 100, 120, 10, 250);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_DOUBLE_EQ(verdicts[0].first, 115);
}
