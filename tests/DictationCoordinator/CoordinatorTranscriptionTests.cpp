#include <gtest/gtest.h>

#include <algorithm>

#include "CaptureKit/WAV.h"
#include "CoordinatorFixture.h"

using namespace CoordinatorTesting;
using AppCore::Activity;

namespace {

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A take's transcription path, seen from its uploads, its diagnostic line and what it delivered.
struct PathCase {
    const char* name;
    bool streams;
    std::optional<std::string> streamed; // none: the stream fails
    std::vector<std::optional<std::string>> uploads; // answers in turn; none: the upload fails
    std::int16_t amplitude;
    std::uint32_t captureRate;
    std::vector<std::uint32_t> expectedUploadRates;
    std::string expectedTakeLine;
    std::optional<std::string> expectedInserted;
    std::vector<std::string> expectedEvents; // among onEmptyTake / onDeafTake
    bool expectsFallbackLine;
    bool expectsShy;
    bool expectsFailurePose;
};

const PathCase pathCases[] = {
    { "stream", true, "typed by the stream", {}, 2000, 16000, {}, "take path=stream voiced=y empty=n",
        "typed by the stream", {}, false, false, false },
    { "plain batch", false, std::nullopt, { "from the batch" }, 2000, 48000, { 48000 },
        "take path=batch voiced=y empty=n", "from the batch", {}, false, false, false },
    { "empty stream retried in batch", true, " \n", { "from the retry" }, 2000, 48000, { 16000 },
        "take path=stream-empty-batch-retry voiced=y empty=n", "from the retry", {}, false, false, false },
    { "empty retry is not retried again", true, "", { "", "never sent" }, 2000, 16000, { 16000 },
        "take path=stream-empty-batch-retry voiced=y empty=y", std::nullopt, { "empty" }, false, true, false },
    { "empty stream of an unvoiced take", true, "", { "never sent" }, 10, 16000, {},
        "take path=stream voiced=n empty=y", std::nullopt, { "deaf" }, false, false, false },
    { "stream failure falls back to batch", true, std::nullopt, { "from the fallback" }, 2000, 48000, { 16000 },
        "take path=batch voiced=y empty=n", "from the fallback", {}, true, false, false },
    { "failed retry upload", true, "", { std::nullopt }, 2000, 16000, { 16000 }, "take path=stream voiced=y empty=y",
        std::nullopt, {}, false, false, true },
    { "failed fall-back upload", true, std::nullopt, { std::nullopt }, 10, 16000, { 16000 },
        "take path=batch voiced=n empty=y", std::nullopt, {}, true, false, true },
    { "empty plain batch is not retried", false, std::nullopt, { "", "never sent" }, 2000, 16000, { 16000 },
        "take path=batch voiced=y empty=y", std::nullopt, { "empty" }, false, true, false },
};

} // namespace

TEST(DictationCoordinatorTranscription, TakesEachPathAsItsOutcomeDemands)
{
    for (const auto& c : pathCases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.mode.weight = AppCore::ModeWeight::raw; // delivered as transcribed
        if (c.streams) {
            h.streamer = std::make_shared<ScriptedStreamer>();
            h.streamer->finalText = c.streamed;
        }
        h.transport->transcripts.assign(c.uploads.begin(), c.uploads.end());
        h.capture->byteRate = c.captureRate * 2.0;
        h.capture->audio = wavOf(1.0, c.amplitude, c.captureRate);
        h.capture->chunks = { CaptureKit::AudioChunk(CaptureKit::WAV::read(h.capture->audio)->pcm, 0.5) };
        auto coordinator = h.make();
        Support::Log::Capture log;

        EXPECT_TRUE(h.take(*coordinator));

        EXPECT_EQ(h.transport->uploadRates, c.expectedUploadRates);
        const auto lines = h.diagnostics->lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.expectedTakeLine);
        if (c.expectedInserted) {
            EXPECT_EQ(h.inserter->texts, std::vector<std::string> { *c.expectedInserted });
            EXPECT_EQ(coordinator->lastDictation(), *c.expectedInserted);
        } else if (c.expectsFailurePose) {
            // A failed upload keeps the take: its record holds the audio that was sent, no text.
            EXPECT_TRUE(h.inserter->texts.empty());
            const auto saved = h.saved();
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(saved[0].transcript, "");
            ASSERT_TRUE(saved[0].audioRef);
            const auto kept = h.takeAudio->read(*saved[0].audioRef);
            ASSERT_TRUE(kept);
            EXPECT_EQ(CaptureKit::WAV::read(*kept)->sampleRate, c.expectedUploadRates.back());
            EXPECT_EQ(
                h.eventsStartingWith("failed:"), std::vector<std::string> { "failed:unreachable:" + saved[0].id });
        } else {
            EXPECT_TRUE(h.inserter->texts.empty());
            EXPECT_TRUE(h.saved().empty());
        }
        for (const char* callback : { "empty", "deaf" }) {
            const bool expected = std::count(c.expectedEvents.begin(), c.expectedEvents.end(), callback) > 0;
            EXPECT_EQ(h.hasEvent(callback), expected) << callback;
        }
        EXPECT_EQ(log.contains("Corvelle streaming fell back to batch"), c.expectsFallbackLine);
        const bool shy = std::count(h.renderer->firedTriggers.begin(), h.renderer->firedTriggers.end(),
                             AppCore::CharacterTrigger::take("shy"))
            > 0;
        EXPECT_EQ(shy, c.expectsShy);
        const auto activities = h.activities();
        EXPECT_EQ(std::count(activities.begin(), activities.end(), Activity::needsYou) > 0, c.expectsFailurePose);
        EXPECT_EQ(coordinator->activity(), Activity::peeking);
        if (c.expectsFailurePose) {
            EXPECT_EQ(h.sleeper->durations.back(), std::chrono::milliseconds(2200));
        }
    }
}

TEST(DictationCoordinatorTranscription, SendsTheTakesSignalsWithEveryUpload)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.capture->audio = wavOf(2.0, 2000, 16000);
    auto coordinator = h.make();
    h.take(*coordinator);
    ASSERT_TRUE(h.transport->lastSignals);
    const auto& s = *h.transport->lastSignals;
    EXPECT_EQ(s.mode, h.mode.name);
    EXPECT_FALSE(s.handsfree);
    EXPECT_DOUBLE_EQ(s.snrEstimate, 0.8);
    EXPECT_NEAR(s.durationSeconds, 2.0, 0.01);
    EXPECT_EQ(s.appTarget, "com.example.editor");
    EXPECT_EQ(s.languageHint, "en");
    EXPECT_EQ(s.modeWeight, AppCore::ModeWeight::raw);
}

TEST(DictationCoordinatorTranscription, EndsShortTakesWithoutTranscribing)
{
    const struct {
        double audioSeconds;
        double heldSeconds;
        const char* exit;
        bool warns;
    } cases[] = {
        { 0.29, 0.99, "empty-tap", false },
        { 0.29, 1.0, "deaf-hold", true },
        { 0.0, 3.0, "deaf-hold", true },
    };
    for (const auto& c : cases) {
        Harness h;
        h.streamer = std::make_shared<ScriptedStreamer>();
        h.capture->audio = CaptureKit::Bytes(static_cast<std::size_t>(c.audioSeconds * 32000), 0);
        auto coordinator = h.make();
        EXPECT_TRUE(h.take(*coordinator, c.heldSeconds));
        EXPECT_TRUE(h.transport->uploadRates.empty());
        EXPECT_EQ(h.streamer->finishes, 0);
        EXPECT_EQ(h.streamer->cancels, 2); // at press, and for the short take
        const auto lines = h.diagnostics->lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0],
            fmt::format("press-end exit={} held={:.2f} duration={:.2f} voiced=n cap=frames=10 rate=16000", c.exit,
                c.heldSeconds, c.audioSeconds));
        EXPECT_EQ(h.hasEvent("deaf"), c.warns);
        EXPECT_EQ(h.events.back(), "activeMode:none");
        EXPECT_EQ(coordinator->activity(), Activity::peeking);
    }
}

TEST(DictationCoordinatorTranscription, TranscribesATakeExactlyAsLongAsTheMinimum)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.capture->audio = CaptureKit::Bytes(static_cast<std::size_t>(0.3 * 32000), 0);
    auto coordinator = h.make();
    h.take(*coordinator);
    EXPECT_EQ(h.transport->uploadRates.size(), 1u);
}

TEST(DictationCoordinatorTranscription, WarnsOfDeafTakesOnceUntilAVoicedTakeRearms)
{
    Harness h;
    h.capture->audio = CaptureKit::Bytes(320, 0); // 0.01 s: a short take
    auto coordinator = h.make();
    const auto deafWarnings = [&] { return std::count(h.events.begin(), h.events.end(), "deaf"); };
    for (int i = 0; i < 3; ++i) {
        h.take(*coordinator, 1.5);
    }
    EXPECT_EQ(deafWarnings(), 1);

    // A voiced take that is too short does not re-arm the warning; a long one does.
    h.capture->chunks = { CaptureKit::AudioChunk(CaptureKit::Bytes(320, 0x40), 0.4) };
    h.take(*coordinator, 1.5);
    h.capture->chunks.clear();
    h.take(*coordinator, 1.5);
    EXPECT_EQ(deafWarnings(), 1);

    h.mode.weight = AppCore::ModeWeight::raw;
    h.capture->chunks = { CaptureKit::AudioChunk(CaptureKit::Bytes(320, 0x40), 0.4) };
    h.capture->audio = wavOf(1.0, 2000);
    h.take(*coordinator, 1.5);
    h.capture->chunks.clear();
    h.capture->audio = CaptureKit::Bytes(320, 0);
    h.take(*coordinator, 1.5);
    EXPECT_EQ(deafWarnings(), 2);
}

TEST(DictationCoordinatorTranscription, AReleaseWithoutALiveTakeOnlyStopsTheCapture)
{
    Harness h;
    h.streamer = std::make_shared<ScriptedStreamer>();
    auto coordinator = h.make();
    bool done = false;
    coordinator->release([&] { done = true; });
    h.settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(h.capture->stops, 1);
    EXPECT_EQ(h.diagnostics->lines(), std::vector<std::string> { "press-end exit=stale-no-live-press" });
    EXPECT_TRUE(h.renderer->states.empty());
    EXPECT_EQ(h.streamer->finishes + h.streamer->cancels, 0);

    h.take(*coordinator);
    coordinator->release();
    EXPECT_EQ(h.diagnostics->lines().back(), "press-end exit=stale-no-live-press");
}

TEST(DictationCoordinatorTranscription, ANewerPressKeepsTheOlderTakesTranscriptOutOfTheFieldButSavesAndOffersIt)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.streamer = std::make_shared<ScriptedStreamer>();
    h.streamer->finalText = "";
    h.transport->transcripts
        = { std::optional<std::string>("the old take"), std::optional<std::string>("the new take") };
    h.capture->chunks = { CaptureKit::AudioChunk(CaptureKit::Bytes(320, 0x40), 0.4) };
    auto coordinator = h.make();
    coordinator->press();
    h.settle();
    bool oldDone = false;
    coordinator->release([&] { oldDone = true; });
    const auto eventsBefore = h.events.size();
    coordinator->press(); // while the old take waits for its stream
    h.settle();

    EXPECT_TRUE(oldDone);
    EXPECT_EQ(h.transport->uploadRates.size(), 1u); // the retry is still sent, its result dropped
    EXPECT_TRUE(h.inserter->texts.empty());
    EXPECT_EQ(h.diagnostics->lines().back(), "take path=stream-empty-batch-retry voiced=y empty=n");
    EXPECT_EQ(coordinator->activity(), Activity::listening);
    EXPECT_EQ(coordinator->lastDictation(), "the old take"); // no newer take has written one yet
    EXPECT_EQ(std::vector<std::string>(h.events.begin() + static_cast<std::ptrdiff_t>(eventsBefore), h.events.end()),
        (std::vector<std::string> {
            "resolve:com.example.editor", "activeMode:" + h.mode.name, "kept:superseded:the old take" }));
    const auto saved = h.saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].transcript, "the old take");
    EXPECT_TRUE(coordinator->hasLiveTake());
}

TEST(DictationCoordinatorTranscription, APressDuringTheFailurePauseKeepsTheNewerPose)
{
    Harness h;
    h.transport->transcripts = { std::nullopt };
    auto coordinator = h.make();
    coordinator->press();
    h.settle();
    coordinator->release();
    // Upload fails, needs-you is shown, the pause is spawned.
    while (h.sleeper->durations.empty()) {
        h.mainQueue->drain();
        h.executor->runNext();
    }
    EXPECT_EQ(coordinator->activity(), Activity::needsYou);
    coordinator->press();
    h.settle();
    EXPECT_EQ(coordinator->activity(), Activity::listening);
}

TEST(DictationCoordinatorTranscription, AppliesTheDictionaryAndMarksEachReplacement)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.transport->transcripts = { std::optional<std::string>("ping corvel and corvel again") };
    h.store->saveDictionaryEntry(
        AppCore::DictionaryEntry("e1", "corvel", "Corvelle", AppCore::DictionaryEntry::Kind::replacement,
            AppCore::DictionaryEntry::Source::manual, 0, 0, false, false, Support::Date(), std::nullopt));
    auto coordinator = h.make();
    h.take(*coordinator);
    EXPECT_EQ(h.inserter->texts, std::vector<std::string> { "ping Corvelle and Corvelle again" });
    EXPECT_EQ(h.store->dictionaryEntries().at(0).timesApplied, 2);
}

TEST(DictationCoordinatorTranscription, PassesOnlyPartialsOfTheLiveTake)
{
    Harness h;
    h.streamer = std::make_shared<ScriptedStreamer>();
    auto coordinator = h.make();
    coordinator->press();
    auto first = h.streamer->onInterim;
    first("hello");
    h.settle();
    coordinator->press();
    first("stale words");
    h.streamer->onInterim("fresh");
    h.settle();
    coordinator->release();
    h.streamer->onInterim("after release");
    h.settle();
    std::vector<std::string> partials;
    for (const auto& e : h.events) {
        if (e.rfind("partial:", 0) == 0) {
            partials.push_back(e);
        }
    }
    EXPECT_EQ(partials, (std::vector<std::string> { "partial:hello", "partial:fresh" }));
}
