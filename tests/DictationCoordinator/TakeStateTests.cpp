#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DictationCoordinator/DeafTakePolicy.h"
#include "DictationCoordinator/EnhanceRoute.h"
#include "DictationCoordinator/FirstCharClock.h"
#include "DictationCoordinator/TakeEnergyMeter.h"

using namespace DictationCoordinator;

namespace {

std::vector<std::uint8_t> samples(std::initializer_list<std::int16_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (auto v : values) {
        const auto u = static_cast<std::uint16_t>(v);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

} // namespace

TEST(TakeEnergyMeter, AveragesAbsoluteSamplesOverTheWholeTake)
{
    TakeEnergyMeter meter;
    EXPECT_EQ(meter.meanEnergy(), 0);
    meter.add(samples({ 100, -100 }));
    meter.add(samples({ 400 }));
    EXPECT_DOUBLE_EQ(meter.meanEnergy(), 200);
    meter.reset();
    EXPECT_EQ(meter.meanEnergy(), 0);
}

TEST(TakeEnergyMeter, IgnoresChunksWithoutAWholeSampleAndAnOddLastByte)
{
    TakeEnergyMeter meter;
    meter.add({});
    meter.add(std::vector<std::uint8_t> { 0x7F });
    EXPECT_EQ(meter.meanEnergy(), 0);
    auto odd = samples({ 300 });
    odd.push_back(0x7F);
    meter.add(odd);
    EXPECT_DOUBLE_EQ(meter.meanEnergy(), 300);
}

TEST(DeafTakePolicy, WarnsOnceUntilRearmed)
{
    DeafTakePolicy policy;
    EXPECT_TRUE(policy.shouldWarn());
    EXPECT_FALSE(policy.shouldWarn());
    policy.rearm();
    EXPECT_TRUE(policy.shouldWarn());
}

TEST(FirstCharClock, KeepsTheFirstMark)
{
    FirstCharClock clock;
    EXPECT_FALSE(clock.at());
    const Support::Clock::Instant first { std::chrono::seconds(5) };
    clock.stamp(first);
    clock.stamp(first + std::chrono::seconds(1));
    EXPECT_EQ(clock.at(), first);
}

TEST(EnhanceRoute, NamesEachRouteByItsLogWordAndReadsItBack)
{
    const struct {
        EnhanceRoute route;
        const char* word;
        bool asksModel;
    } cases[] = {
        { EnhanceRoute::skip, "skip", false },
        { EnhanceRoute::local, "local", false },
        { EnhanceRoute::socket, "socket", true },
        { EnhanceRoute::edge, "edge", true },
        { EnhanceRoute::blocking, "blocking", true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.route), c.word);
        EXPECT_EQ(enhanceRouteFromString(c.word), c.route);
        EXPECT_EQ(asksModel(c.route), c.asksModel) << c.word;
    }
    for (const char* other : { "", "Skip", "trivial", "stream", "blocking " }) {
        EXPECT_EQ(enhanceRouteFromString(other), std::nullopt) << other;
    }
}
