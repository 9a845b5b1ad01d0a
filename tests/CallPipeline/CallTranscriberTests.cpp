#include "CallPipeline/CallTranscriber.h"

#include "CallPipeline/PCMFixtures.h"
#include "CallPipeline/ScriptedTransport.h"
#include "CallPipeline/VoicedSpanFinder.h"
#include "CallPipeline/WAVTrack.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <string>
#include <system_error>

using namespace CallPipeline;
using namespace CallPipelineTests;
using namespace std::chrono_literals;

namespace {

struct TrackFixture {
    TestSupport::ScratchFolder folder;
    std::filesystem::path path;
    std::vector<VoicedSpan> spans;
    // The index of the span a request's file belongs to, by the file's size.
    std::map<std::size_t, std::size_t> indexBySize;

    explicit TrackFixture(std::size_t spanCount)
    {
        const auto pcm = separateSpansTrack(spanCount);
        path = folder.path() / "mic.wav";
        writeFile(path, wavFile(pcm));
        spans = VoicedSpanFinder::spans(pcm, 16000);
        for (std::size_t i = 0; i < spans.size(); ++i)
            indexBySize[CallTranscriber::spanWAV(spans[i].start, spans[i].end, pcm, 16000).size()] = i;
    }

    std::size_t indexOf(std::span<const std::uint8_t> audio) const { return indexBySize.at(audio.size()); }
};

std::shared_ptr<Support::Executor> pool()
{
    return std::make_shared<Support::ThreadPoolExecutor>();
}

template <class Predicate> bool eventually(std::mutex& mutex, std::condition_variable& changed, Predicate predicate)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, predicate);
}

} // namespace

TEST(CallTranscriber, PutsResultsFinishingOutOfOrderBackInSpanOrderWithProgressCounts)
{
    TrackFixture track(3);
    ASSERT_EQ(track.spans.size(), 3u);
    auto transport = std::make_shared<ScriptedTransport>();
    std::mutex mutex;
    std::condition_variable changed;
    const std::vector<std::size_t> finishOrder { 2, 0, 1 };
    std::size_t turn = 0;
    transport->onTranscribe = [&](std::span<const std::uint8_t> audio, std::stop_token) {
        const auto index = track.indexOf(audio);
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finishOrder[turn] == index; });
        return "span " + std::to_string(index);
    };
    std::vector<std::pair<int, int>> reports;
    CallTranscriber transcriber(transport, pool());
    const auto segments = transcriber.transcribe(track.path, {},
        [&](int done, int total) {
            reports.push_back({ done, total });
            {
                std::lock_guard lock(mutex);
                ++turn;
            }
            changed.notify_all();
        },
        {});
    ASSERT_EQ(segments.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(
            segments[i], (SpokenSegment { track.spans[i].start, track.spans[i].end, "span " + std::to_string(i) }));
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
}

TEST(CallTranscriber, KeepsAtMostFourSpanRequestsInFlight)
{
    TrackFixture track(10);
    ASSERT_EQ(track.spans.size(), 10u);
    auto transport = std::make_shared<ScriptedTransport>();
    std::mutex mutex;
    std::condition_variable changed;
    int inFlight = 0, mostInFlight = 0, requests = 0, permits = 0, completed = 0;
    transport->onTranscribe = [&](std::span<const std::uint8_t>, std::stop_token) {
        std::unique_lock lock(mutex);
        ++requests;
        mostInFlight = std::max(mostInFlight, ++inFlight);
        changed.notify_all();
        changed.wait(lock, [&] { return permits > 0; });
        --permits;
        --inFlight;
        ++completed;
        changed.notify_all();
        return std::string("words");
    };
    CallTranscriber transcriber(transport, pool());
    auto result = std::async(std::launch::async, [&] { return transcriber.transcribe(track.path, {}, {}, {}); });

    for (int finished = 0; finished < 10; ++finished) {
        const auto expected = std::min(10 - finished, 4);
        ASSERT_TRUE(eventually(mutex, changed, [&] { return inFlight == expected; })) << finished;
        // Give a fifth request the chance to start, should the limit not hold.
        std::this_thread::sleep_for(5ms);
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(inFlight, expected);
            ++permits;
        }
        changed.notify_all();
        ASSERT_TRUE(eventually(mutex, changed, [&] { return completed == finished + 1; }));
    }
    EXPECT_EQ(result.get().size(), 10u);
    EXPECT_EQ(requests, 10);
    EXPECT_EQ(mostInFlight, 4);
}

TEST(CallTranscriber, FailsTheTrackAfterStoppingAndAwaitingTheOtherRequests)
{
    TrackFixture track(6);
    auto transport = std::make_shared<ScriptedTransport>();
    std::mutex mutex;
    std::condition_variable_any changed;
    int started = 0, running = 0, stopped = 0;
    transport->onTranscribe = [&](std::span<const std::uint8_t> audio, std::stop_token stop) -> std::string {
        std::unique_lock lock(mutex);
        ++started;
        ++running;
        changed.notify_all();
        if (track.indexOf(audio) == 1) {
            // Fail once the other three are in flight, so they are the ones to stop.
            changed.wait(lock, [&] { return started == 4; });
            --running;
            throw VoiceClient::VoiceTransportError::network("HTTP 500", 500);
        }
        changed.wait(lock, stop, [] { return false; });
        std::this_thread::sleep_for(20ms);
        ++stopped;
        --running;
        throw VoiceClient::VoiceTransportError::network("cancelled", -999);
    };
    CallTranscriber transcriber(transport, pool());
    std::vector<std::pair<int, int>> reports;
    try {
        transcriber.transcribe(track.path, {}, [&](int done, int total) { reports.push_back({ done, total }); }, {});
        FAIL() << "the track did not fail";
    } catch (const VoiceClient::VoiceTransportError& error) {
        EXPECT_EQ(error.message(), "HTTP 500");
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(started, 4);
    EXPECT_EQ(stopped, 3);
    EXPECT_EQ(running, 0);
    EXPECT_TRUE(reports.empty());
}

TEST(CallTranscriber, SendsNothingForATrackWithoutSpeechAndKeepsTextsAsReturned)
{
    TestSupport::ScratchFolder folder;
    auto transport = std::make_shared<ScriptedTransport>();
    int requests = 0;
    std::mutex mutex;
    transport->onTranscribe = [&](std::span<const std::uint8_t> audio, std::stop_token) {
        std::lock_guard lock(mutex);
        ++requests;
        return audio.size() > 60000 ? std::string(" spaced out ") : std::string("   ");
    };
    CallTranscriber transcriber(transport, pool());
    int reports = 0;
    const auto countReports = [&](int, int) { ++reports; };

    writeFile(folder.path() / "silent.wav", wavFile(framedTrack(400, {})));
    writeFile(folder.path() / "header.wav", wavFile({}));
    EXPECT_TRUE(transcriber.transcribe(folder.path() / "silent.wav", {}, countReports, {}).empty());
    EXPECT_TRUE(transcriber.transcribe(folder.path() / "header.wav", {}, countReports, {}).empty());
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(reports, 0);
    EXPECT_THROW(transcriber.transcribe(folder.path() / "missing.wav", {}, countReports, {}), std::exception);

    // A long span (2.3 s) with spaces around its words, a short one of only spaces.
    writeFile(folder.path() / "two.wav", wavFile(framedTrack(400, { { 20, 60 }, { 200, 220 } })));
    const auto segments = transcriber.transcribe(folder.path() / "two.wav", {}, countReports, {});
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].text, " spaced out ");
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(reports, 2);
}

TEST(CallTranscriber, ReadsTheSampleRateFromTheHeaderOrFallsBackTo16000)
{
    const std::vector<std::uint8_t> pcm(100, 0);
    EXPECT_EQ(CallTranscriber::wavSampleRate(wavFile(pcm, 8000)), 8000);
    EXPECT_EQ(CallTranscriber::wavSampleRate(wavFile(pcm, 0)), 16000);
    const auto header = wavFile(pcm, 8000);
    EXPECT_EQ(CallTranscriber::wavSampleRate(std::vector<std::uint8_t>(header.begin(), header.begin() + 27)), 16000);
}

TEST(CallTranscriber, CutsSpanFilesToWholeSamplesWithinTheData)
{
    std::vector<std::uint8_t> samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i);
    struct Case {
        double start, end;
        std::size_t firstByte, length;
    };
    // At 1000 Hz one sample is a millisecond; 500 samples are held.
    const std::vector<Case> cases {
        { 0.1, 0.2, 200, 200 },
        { 0.1004, 0.2006, 200, 202 },
        { 0.4, 9.0, 800, 200 },
        { 0.6, 0.7, 1000, 0 },
        { -1.0, 0.001, 0, 2 },
        { 0.3, 0.2, 600, 0 },
    };
    for (const auto& testCase : cases) {
        const auto wav = CallTranscriber::spanWAV(testCase.start, testCase.end, samples, 1000);
        ASSERT_EQ(wav.size(), 44 + testCase.length) << testCase.start;
        EXPECT_EQ(std::vector<std::uint8_t>(wav.begin(), wav.begin() + 44),
            CallTranscriber::wavHeader(1000, static_cast<std::uint32_t>(testCase.length)));
        if (testCase.length > 0)
            EXPECT_EQ(wav[44], samples[testCase.firstByte]) << testCase.start;
    }
    const auto reference = wavFile(std::vector<std::uint8_t>(10));
    EXPECT_EQ(
        CallTranscriber::wavHeader(16000, 10), std::vector<std::uint8_t>(reference.begin(), reference.begin() + 44));
}

TEST(CallTranscriber, ReadsEachSpanFromTheTrackOnDiskAsItIsCutFromTheSamples)
{
    // Samples that differ from byte to byte, so a file read from the wrong place shows.
    auto pcm = separateSpansTrack(3);
    for (std::size_t i = 0; i < pcm.size(); i += 2)
        pcm[i] = static_cast<std::uint8_t>(pcm[i] ^ (i / 2 % 7));
    TestSupport::ScratchFolder folder;
    const auto path = folder.path() / "system.wav";
    writeFile(path, wavFile(pcm));
    const auto spans = VoicedSpanFinder::spans(pcm, 16000);
    ASSERT_EQ(spans.size(), 3u);
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& span : spans)
        expected.push_back(CallTranscriber::spanWAV(span.start, span.end, pcm, 16000));

    auto transport = std::make_shared<ScriptedTransport>();
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> sent;
    transport->onTranscribe = [&](std::span<const std::uint8_t> audio, std::stop_token) {
        std::lock_guard lock(mutex);
        sent.emplace_back(audio.begin(), audio.end());
        return std::string("words");
    };
    CallTranscriber transcriber(transport, pool());
    EXPECT_EQ(transcriber.transcribe(path, {}, nullptr, {}).size(), 3u);
    std::sort(sent.begin(), sent.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent, expected);
}

TEST(CallTranscriber, FailsATrackThatCannotBeReadInsteadOfFindingItSilent)
{
    TestSupport::ScratchFolder folder;
    const auto path = folder.path() / "mic.wav";
    writeFile(path, wavFile(separateSpansTrack(2)));
    auto transport = std::make_shared<ScriptedTransport>();
    CallTranscriber transcriber(transport, pool());
    EXPECT_THROW(transcriber.transcribe(folder.path() / "missing.wav", {}, nullptr, {}), std::system_error);

    // A track that shrinks while it is read: its samples cannot all be read.
    const auto file = WAVTrack::File::open(path);
    ASSERT_TRUE(file);
    std::filesystem::resize_file(path, 44 + 1000);
    EXPECT_THROW(VoicedSpanFinder::spans(file->samples(), file->sampleRate()), std::system_error);
    std::vector<std::uint8_t> bytes(100);
    EXPECT_NO_THROW(file->read(900, bytes));
    EXPECT_THROW(file->read(950, bytes), std::system_error);
}

// Spans the caller already found are the ones sent: the track is read only for their bytes and
// is not searched again, so a list that leaves some out sends those out of it only.
TEST(CallTranscriber, SendsTheSpansItIsGivenAsTheTrackSearchWouldHave)
{
    TrackFixture track(4);
    ASSERT_EQ(track.spans.size(), 4u);
    auto transport = std::make_shared<ScriptedTransport>();
    std::mutex mutex;
    std::vector<std::size_t> sent;
    transport->onTranscribe = [&](std::span<const std::uint8_t> audio, std::stop_token) {
        const auto index = track.indexOf(audio);
        std::lock_guard lock(mutex);
        sent.push_back(index);
        return "span " + std::to_string(index);
    };
    CallTranscriber transcriber(transport, pool());
    struct Case {
        std::string name;
        std::vector<std::size_t> given;
    };
    const std::vector<Case> cases {
        { "every span", { 0, 1, 2, 3 } },
        { "some left out", { 1, 3 } },
        { "none", {} },
    };
    const auto searched = transcriber.transcribe(track.path, {}, {}, {});
    for (const auto& c : cases) {
        std::vector<VoicedSpan> spans;
        std::vector<SpokenSegment> expected;
        for (const auto index : c.given) {
            spans.push_back(track.spans[index]);
            expected.push_back(searched[index]);
        }
        sent.clear();
        std::vector<std::pair<int, int>> reports;
        const auto report = [&](int done, int total) { reports.push_back({ done, total }); };
        const auto segments = transcriber.transcribeWithSpans(track.path, spans, {}, report, {});
        EXPECT_EQ(segments, expected) << c.name;
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, c.given) << c.name;
        std::vector<std::pair<int, int>> counts;
        for (std::size_t done = 1; done <= c.given.size(); ++done)
            counts.push_back({ static_cast<int>(done), static_cast<int>(c.given.size()) });
        EXPECT_EQ(reports, counts) << c.name;
    }
    // A track that cannot be read fails as it does without the spans.
    EXPECT_THROW(transcriber.transcribeWithSpans(track.folder.path() / "missing.wav", track.spans, {}, {}, {}),
        std::system_error);
}
