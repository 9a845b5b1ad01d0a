#include "CallCapture/SystemAudioWatchdog.h"

#include <gtest/gtest.h>

using namespace CallCapture;

namespace {

SystemAudioWatchdog callWatchdog()
{
    return SystemAudioWatchdog(60, 200, 20);
}

} // namespace

TEST(SystemAudioWatchdog, FiresAfterTwentySilentSecondsWhileTheUserTalksAndRecoversOnSound)
{
    auto watchdog = callWatchdog();
    std::optional<double> firedAt;
    for (double t = 0; t <= 30; t += 0.5) {
        watchdog.micChunk(t >= 5 ? 200 : 0, t);
        if (watchdog.systemChunk(59, t) == SystemAudioWatchdog::Verdict::fire) {
            firedAt = firedAt.value_or(t);
        }
    }
    EXPECT_EQ(firedAt, 20.0);
    EXPECT_EQ(watchdog.systemChunk(59, 31), std::nullopt);
    EXPECT_EQ(watchdog.systemChunk(60, 31.5), SystemAudioWatchdog::Verdict::recovered);
    EXPECT_EQ(watchdog.systemChunk(60, 32), std::nullopt);
    for (double t = 33; t <= 80; t += 0.5) {
        watchdog.micChunk(500, t);
        EXPECT_EQ(watchdog.systemChunk(0, t), std::nullopt) << t;
    }

    auto alone = callWatchdog();
    for (double t = 0; t <= 60; t += 0.5) {
        alone.micChunk(199, t);
        EXPECT_EQ(alone.systemChunk(0, t), std::nullopt);
    }

    auto paused = callWatchdog();
    paused.micChunk(300, 1);
    paused.systemChunk(0, 0);
    paused.resetRun();
    paused.micChunk(300, 50);
    EXPECT_EQ(paused.systemChunk(0, 50), std::nullopt);
    EXPECT_EQ(paused.systemChunk(0, 69.5), std::nullopt);
    EXPECT_EQ(paused.systemChunk(0, 70), SystemAudioWatchdog::Verdict::fire);
}

TEST(SystemAudioWatchdog, MeasuresABlockAsItsMeanAbsoluteSample)
{
    const std::vector<std::uint8_t> block { 0x64, 0x00, 0x9c, 0xff, 0x01 }; // 100, -100, odd byte
    EXPECT_DOUBLE_EQ(SystemAudioWatchdog::chunkEnergy(block), 100);
    EXPECT_DOUBLE_EQ(SystemAudioWatchdog::chunkEnergy({}), 0);
}
