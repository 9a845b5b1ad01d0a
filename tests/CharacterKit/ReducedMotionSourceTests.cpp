#include "CharacterKit/ReducedMotionSource.h"

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"

using CharacterKit::FakeReducedMotionSetting;
using CharacterKit::ReducedMotionSource;

namespace {

struct Fixture {
    std::shared_ptr<FakeReducedMotionSetting> setting = std::make_shared<FakeReducedMotionSetting>(false);
    std::shared_ptr<Support::ManualMainQueue> queue = std::make_shared<Support::ManualMainQueue>();
};

} // namespace

TEST(ReducedMotionSource, StartsWithTheSettingsCurrentValueAndObservesNothingYet)
{
    Fixture f;
    f.setting->set(true);
    auto source = ReducedMotionSource::create(f.setting, f.queue);
    EXPECT_TRUE(source->isReduced());
    EXPECT_FALSE(source->isWatching());
    EXPECT_EQ(f.setting->observerCount(), 0u);
}

TEST(ReducedMotionSource, AnOverrideWinsAndStartRegistersNothing)
{
    for (bool value : { true, false }) {
        Fixture f;
        f.setting->set(!value);
        auto source = ReducedMotionSource::create(f.setting, f.queue, value);
        source->start();
        EXPECT_EQ(source->isReduced(), value);
        EXPECT_FALSE(source->isWatching());
        EXPECT_EQ(f.setting->observerCount(), 0u);
        f.setting->set(value);
        f.setting->set(!value);
        EXPECT_EQ(f.queue->drain(), 0u);
        EXPECT_EQ(source->isReduced(), value);
    }
    // Without a setting, only an override makes sense.
    EXPECT_TRUE(ReducedMotionSource::create(nullptr, nullptr, true)->isReduced());
    EXPECT_THROW(ReducedMotionSource::create(nullptr, nullptr), std::invalid_argument);
}

TEST(ReducedMotionSource, AppliesAChangeOnTheNextTurnOfTheMainQueueNotWithinTheNotification)
{
    Fixture f;
    auto source = ReducedMotionSource::create(f.setting, f.queue);
    source->start();
    f.queue->drain();
    f.setting->set(true);
    EXPECT_FALSE(source->isReduced());
    EXPECT_EQ(f.queue->drain(), 1u);
    EXPECT_TRUE(source->isReduced());
    f.setting->set(false);
    f.queue->drain();
    EXPECT_FALSE(source->isReduced());
}

TEST(ReducedMotionSource, StartReadsTheSettingAgainSoAChangeWhileHiddenCountsAtTheNextShow)
{
    Fixture f;
    auto source = ReducedMotionSource::create(f.setting, f.queue);
    source->start();
    f.queue->drain();
    source->stop();
    f.setting->set(true); // turned on while the ghost is hidden
    EXPECT_EQ(f.queue->drain(), 0u);
    EXPECT_FALSE(source->isReduced());
    source->start();
    EXPECT_FALSE(source->isReduced()); // applied on the main queue, like a change
    f.queue->drain();
    EXPECT_TRUE(source->isReduced());
}

TEST(ReducedMotionSource, StartTwiceThenStopOnceLeavesNoRegistration)
{
    Fixture f;
    auto source = ReducedMotionSource::create(f.setting, f.queue);
    source->start();
    source->start();
    EXPECT_EQ(f.setting->observerCount(), 1u);
    f.queue->drain();
    source->stop();
    EXPECT_EQ(f.setting->observerCount(), 0u);
    EXPECT_FALSE(source->isWatching());
    f.setting->set(true);
    f.queue->drain();
    EXPECT_FALSE(source->isReduced()) << "a stopped source keeps its last value";
}

TEST(ReducedMotionSource, ReleasingTheSourceEndsTheObservationAndQueuedReadsDoNothing)
{
    Fixture f;
    auto source = ReducedMotionSource::create(f.setting, f.queue);
    source->start();
    f.setting->set(true);
    source.reset();
    EXPECT_EQ(f.setting->observerCount(), 0u);
    EXPECT_EQ(f.queue->drain(), 2u); // the start's read and the change's, both finding no source
}
