#include <gtest/gtest.h>

#include "CoordinatorFixture.h"
#include "Store/CachedDictionaryStore.h"
#include "Store/CountingDictionaryStore.h"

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

TEST(DictationCoordinatorPress, FeedsChunksToTheStreamTheMeterAndTheCompanionsLevel)
{
    Harness h;
    h.streamer = std::make_shared<ScriptedStreamer>();
    h.capture->chunks = { CaptureKit::AudioChunk(CaptureKit::Bytes(320, 0x40), 0.6),
        CaptureKit::AudioChunk(CaptureKit::Bytes(1, 0x40), 0.2), CaptureKit::AudioChunk({}, 0.1) };
    auto coordinator = h.make();
    coordinator->press();
    EXPECT_EQ(h.streamer->fedBytes, 321u);
    h.settle();
    ASSERT_GE(h.renderer->states.size(), 4u);
    EXPECT_DOUBLE_EQ(h.renderer->states[h.renderer->states.size() - 3].audioLevel, 0.6);
    EXPECT_DOUBLE_EQ(h.renderer->states.back().audioLevel, 0.1);
    EXPECT_EQ(coordinator->activity(), Activity::listening);
}

TEST(DictationCoordinatorPress, CancelAbandonsTheLiveTakeOnly)
{
    Harness h;
    h.streamer = std::make_shared<ScriptedStreamer>();
    auto coordinator = h.make();
    coordinator->cancelTake();
    EXPECT_EQ(h.capture->stops, 0);
    EXPECT_TRUE(h.renderer->states.empty());

    coordinator->press();
    coordinator->cancelTake();
    EXPECT_EQ(h.capture->stops, 1);
    EXPECT_EQ(h.streamer->cancels, 2);
    EXPECT_EQ(h.events.back(), "activeMode:none");
    EXPECT_EQ(coordinator->activity(), Activity::peeking);
    EXPECT_FALSE(coordinator->hasLiveTake());
    EXPECT_EQ(coordinator->generation(), 1);

    coordinator->cancelTake();
    EXPECT_EQ(h.capture->stops, 1);
    coordinator->release();
    EXPECT_EQ(h.diagnostics->lines(), std::vector<std::string> { "press-end exit=stale-no-live-press" });
}

TEST(DictationCoordinatorPress, AFailedMicrophoneStartShowsTheNoticeAndNeedsYou)
{
    Harness h;
    h.streamer = std::make_shared<ScriptedStreamer>();
    h.capture->startFails = true;
    auto coordinator = h.make();
    coordinator->press();
    EXPECT_FALSE(coordinator->hasLiveTake());
    EXPECT_EQ(coordinator->activity(), Activity::needsYou);
    EXPECT_EQ(h.renderer->firedTriggers.back(), AppCore::CharacterTrigger::poke());
    EXPECT_EQ(h.events.back(), "captureFailure:Couldn't grab the microphone \u2014 check your input device.");
    EXPECT_TRUE(h.streamer->beginRates.empty());
    h.settle();
    EXPECT_EQ(coordinator->activity(), Activity::needsYou); // until the next event
}

TEST(DictationCoordinatorPress, AnAwaitedStartChecksTheTakeWhenItCompletes)
{
    const struct {
        const char* name;
        std::function<void(DictationCoordinator::DictationCoordinator&)> beforeStartCompletes;
        int expectedBegins;
        int expectedStops;
        bool expectsFailureNotice;
        bool startFails;
    } cases[] = {
        { "started", [](auto&) {}, 1, 0, false, false },
        { "released before the microphone came up", [](auto& c) { c.release(); }, 0, 2, false, false },
        { "cancelled before the microphone came up", [](auto& c) { c.cancelTake(); }, 0, 2, false, false },
        { "failed", [](auto&) {}, 0, 0, true, true },
        { "failed after a newer press", [](auto& c) { c.press(); }, 0, 0, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto capture = std::make_shared<AsyncScriptedCapture>();
        capture->startFails = c.startFails;
        h.capture = capture;
        h.asyncCapture = capture;
        h.streamer = std::make_shared<ScriptedStreamer>();
        auto coordinator = h.make();
        coordinator->press();
        EXPECT_EQ(capture->starts, 0); // waits for the executor
        c.beforeStartCompletes(*coordinator);
        ASSERT_TRUE(h.executor->runNext());
        h.mainQueue->drain();
        EXPECT_EQ(static_cast<int>(h.streamer->beginRates.size()), c.expectedBegins);
        EXPECT_EQ(capture->stops, c.expectedStops);
        EXPECT_EQ(h.events.back().rfind("captureFailure:", 0) == 0, c.expectsFailureNotice);
    }
}

TEST(DictationCoordinatorPress, OnlyTheNewestOfTwoQuickPressesBeginsStreaming)
{
    Harness h;
    auto capture = std::make_shared<AsyncScriptedCapture>();
    h.capture = capture;
    h.asyncCapture = capture;
    h.streamer = std::make_shared<ScriptedStreamer>();
    auto coordinator = h.make();
    coordinator->press();
    coordinator->press();
    h.settle();
    EXPECT_EQ(capture->starts, 2);
    EXPECT_EQ(h.streamer->beginRates.size(), 1u);
    EXPECT_EQ(coordinator->generation(), 2);
}

TEST(DictationCoordinatorPress, RefusesToBeBuiltWithoutItsServices)
{
    Harness h;
    auto deps = h.dependencies();
    deps.inserter = nullptr;
    EXPECT_THROW(h.make(deps), std::invalid_argument);
}

TEST(DictationCoordinatorPress, APressReadsNoDictionaryTableAndSeesEachChange)
{
    Harness h;
    h.streamer = std::make_shared<ScriptedStreamer>();
    auto counting = std::make_shared<StoreTesting::CountingDictionaryStore>();
    counting->memory->saveDictionaryEntry(StoreTesting::vocabularyEntry("a", "Corvelle"));
    auto dictionary = std::make_shared<Store::CachedDictionaryStore>(counting);
    auto deps = h.dependencies();
    deps.dictionary = dictionary;
    auto coordinator = h.make(std::move(deps));
    const int readsAtStart = counting->reads;

    for (int press = 0; press < 3; ++press) {
        coordinator->press();
        coordinator->cancelTake();
        h.settle();
    }
    EXPECT_EQ(counting->reads, readsAtStart);
    ASSERT_TRUE(h.streamer->lastSignals);
    EXPECT_EQ(h.streamer->lastSignals->vocabulary, std::vector<std::string> { "Corvelle" });

    dictionary->saveDictionaryEntry(StoreTesting::vocabularyEntry("b", "Zibbo"));
    const int readsAfterChange = counting->reads;
    coordinator->press();
    EXPECT_EQ(counting->reads, readsAfterChange);
    ASSERT_TRUE(h.streamer->lastSignals);
    EXPECT_EQ(h.streamer->lastSignals->vocabulary.size(), 2u);
}
