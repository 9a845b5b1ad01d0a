#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Support/Clock.h"
#include "VoiceClient/MockStreamingTranscriber.h"
#include "VoiceClient/RealtimeReadyHolder.h"

using namespace VoiceClient;

namespace {

AppCore::RoutingSignals signals()
{
    return { .mode = "Clean-up", .modeWeight = AppCore::ModeWeight::light };
}

struct Interims {
    std::mutex mutex;
    std::vector<std::string> texts;
    StreamingTranscribing::InterimHandler handler()
    {
        return [this](const std::string& text) {
            std::lock_guard lock(mutex);
            texts.push_back(text);
        };
    }
    std::vector<std::string> get()
    {
        std::lock_guard lock(mutex);
        return texts;
    }
};

constexpr auto interval = std::chrono::milliseconds(180);

} // namespace

TEST(MockStreamingTranscriber, ShowsOneMoreWordPerIntervalAndFinishesWithTheWholePhrase)
{
    auto clock = std::make_shared<Support::ManualClock>();
    MockStreamingTranscriber transcriber({ "ship the build" }, 0.18, clock);
    Interims interims;
    transcriber.setOnInterim(interims.handler());
    transcriber.begin(signals(), 16000);
    transcriber.beginCount(); // the take has begun on the queue
    for (int tick = 0; tick < 2; ++tick) {
        clock->advance(interval);
        transcriber.beginCount(); // the tick has run and the next one is armed
    }
    EXPECT_EQ(interims.get(), (std::vector<std::string> { "ship", "ship the" }));
    EXPECT_EQ(transcriber.finish({}), "ship the build");
    clock->advance(interval * 3);
    transcriber.beginCount();
    EXPECT_EQ(interims.get().size(), 2u);
}

TEST(MockStreamingTranscriber, CyclesThroughThePhrasesInOrder)
{
    MockStreamingTranscriber transcriber({ "one", "two  words", "three" }, 0);
    std::vector<std::string> finals;
    for (int i = 0; i < 4; ++i) {
        transcriber.begin(signals(), 16000);
        finals.push_back(transcriber.finish({}));
    }
    EXPECT_EQ(finals, (std::vector<std::string> { "one", "two words", "three", "one" }));
    EXPECT_EQ(transcriber.beginCount(), 4);
}

TEST(MockStreamingTranscriber, GivesEmptyTextWithoutPhrasesOrWithoutATake)
{
    MockStreamingTranscriber none({}, 0.18);
    none.begin(signals(), 16000);
    EXPECT_EQ(none.finish({}), "");
    MockStreamingTranscriber idle({ "hello" }, 0.18);
    EXPECT_EQ(idle.finish({}), "");
    idle.begin(signals(), 16000);
    idle.cancel();
    EXPECT_EQ(idle.finish({}), "");
}

TEST(MockStreamingTranscriber, WithoutAnIntervalShowsNothingAndIgnoresASecondBegin)
{
    auto clock = std::make_shared<Support::ManualClock>();
    MockStreamingTranscriber transcriber({ "first phrase", "second phrase" }, 0, clock);
    Interims interims;
    transcriber.setOnInterim(interims.handler());
    transcriber.begin(signals(), 16000);
    transcriber.begin(signals(), 16000);
    clock->advance(std::chrono::seconds(5));
    EXPECT_EQ(transcriber.finish({}), "first phrase");
    EXPECT_TRUE(interims.get().empty());
    EXPECT_EQ(transcriber.beginCount(), 1);
    EXPECT_EQ(MockStreamingTranscriber::defaultPhrases().size(), 3u);
}

TEST(RealtimeReadyHolder, KeepsTheLatestLatency)
{
    RealtimeReadyHolder holder;
    EXPECT_EQ(holder.ms(), 0);
    holder.setMs(120);
    holder.setMs(85);
    EXPECT_EQ(holder.ms(), 85);
}
