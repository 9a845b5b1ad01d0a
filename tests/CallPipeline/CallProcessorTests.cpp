#include "CallPipeline/CallProcessorFixture.h"

#include "CallPipeline/CallNotesExpansion.h"
#include "CallPipeline/VoicedSpanFinder.h"
#include "CallPipeline/WAVTrack.h"
#include "Support/Log.h"

using namespace CallPipeline;
using namespace CallPipelineTests;
using AppCore::Recording;

namespace {

const std::vector<Progress> transcribedAndDone { Progress::transcribing(1, 3), Progress::transcribing(2, 3),
    Progress::transcribing(3, 3), Progress::summarizing(), Progress::finished() };

} // namespace

TEST_F(CallProcessorTest, TurnsACallFolderIntoARecappedCallAndDeletesItsAudio)
{
    const auto tracks = makeCall("call-1");
    transport->onPolish = [](const std::string&) { return std::string("  Polished text.  "); };
    auto processor = makeProcessor();
    Support::Log::Capture log;
    EXPECT_EQ(finish(processor->process("call-1", tracks, "us.zoom.xos", std::nullopt, collect())), transcribedAndDone);

    const auto saved = store->recording("call-1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->kind, Recording::Kind::call);
    EXPECT_EQ(saved->appTarget, "us.zoom.xos");
    EXPECT_EQ(saved->rawTranscript, woven);
    EXPECT_EQ(saved->transcript, "Polished text.");
    EXPECT_EQ(saved->summary, "The recap.");
    EXPECT_EQ(saved->title, "The title");
    EXPECT_EQ(saved->durationSeconds, 15.0);
    EXPECT_FALSE(saved->audioRef);
    EXPECT_FALSE(std::filesystem::exists(calls / "call-1"));
    EXPECT_FALSE(processor->usesSonioxSTT);

    const auto summaries = transport->summaryRequests();
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].transcript, woven);
    EXPECT_EQ(summaries[0].brief, std::nullopt);
    EXPECT_EQ(summaries[0].signals.mode, "call");
    EXPECT_EQ(summaries[0].signals.modeWeight, AppCore::ModeWeight::heavy);
    EXPECT_EQ(summaries[0].signals.languageHint, "de");
    EXPECT_EQ(summaries[0].signals.durationSeconds, 15.0);
    EXPECT_EQ(transport->transcribeSignals().size(), 3u);
    EXPECT_TRUE(log.contains("Corvelle call cost EST provider=openai audio="));
}

TEST_F(CallProcessorTest, TakesAUsableLiveTranscriptInsteadOfTheTracks)
{
    auto processor = makeProcessor();
    const auto tracks = makeCall("live");
    Support::Log::Capture log;
    EXPECT_EQ(finish(processor->process("live", tracks, std::nullopt, "  [00:01] You: live words \n", collect())),
        (std::vector<Progress> { Progress::summarizing(), Progress::finished() }));
    EXPECT_TRUE(transport->transcribeSignals().empty());
    EXPECT_EQ(store->recording("live")->rawTranscript, "[00:01] You: live words");
    EXPECT_TRUE(log.contains("provider=openai audio=0.0s total=$0.0000 (transcribe=$0.0000"));

    // Only whitespace is no live transcript: the tracks are transcribed.
    const auto again = makeCall("blank-live");
    EXPECT_EQ(finish(processor->process("blank-live", again, std::nullopt, " \n ", collect())), transcribedAndDone);
    EXPECT_EQ(store->recording("blank-live")->rawTranscript, woven);
}

// A run that transcribed the tracks hands their segments over before its `done`, each track's
// own; one that took the live transcript hands nothing.
TEST_F(CallProcessorTest, HandsTheTracksSegmentsOverOnlyWhenItTranscribedThem)
{
    auto processor = makeProcessor();
    std::vector<std::string> order;
    std::optional<SpokenTracks> handed;
    const auto progress
        = [&](const Progress& value) { order.push_back(value.kind == Progress::Kind::done ? "done" : "progress"); };
    const auto spoken = [&](const SpokenTracks& tracks) {
        order.push_back("spoken");
        handed = tracks;
    };
    const auto run = processor->process("tracks", makeCall("tracks"), std::nullopt, std::nullopt, progress, spoken);
    run.wait();
    queue->drain();
    ASSERT_TRUE(handed);
    const auto texts = [](const std::vector<SpokenSegment>& segments) {
        std::vector<std::string> found;
        for (const auto& segment : segments)
            found.push_back(segment.text);
        return found;
    };
    EXPECT_EQ(texts(handed->you), (std::vector<std::string> { "mic words", "mic words" }));
    EXPECT_EQ(texts(handed->them), std::vector<std::string> { "system words" });
    for (const auto& segment : handed->you)
        EXPECT_LT(segment.start, segment.end);
    ASSERT_GE(order.size(), 2U);
    EXPECT_EQ(order[order.size() - 2], "spoken");
    EXPECT_EQ(order.back(), "done");

    handed.reset();
    order.clear();
    const auto live
        = processor->process("live", makeCall("live"), std::nullopt, "[00:01] You: live words", progress, spoken);
    live.wait();
    queue->drain();
    EXPECT_FALSE(handed);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "done");
}

TEST_F(CallProcessorTest, FinishesASilentCallWithoutRecapOrAudio)
{
    auto processor = makeProcessor();
    EXPECT_EQ(finish(processor->process("quiet", makeCall("quiet", false), std::nullopt, std::nullopt, collect())),
        (std::vector<Progress> { Progress::finished() }));
    auto saved = store->recording("quiet");
    EXPECT_EQ(saved->title, "Silent call");
    EXPECT_FALSE(saved->summary);
    EXPECT_FALSE(saved->audioRef);
    EXPECT_FALSE(std::filesystem::exists(calls / "quiet"));
    EXPECT_TRUE(transport->summaryRequests().empty());

    // A title of the user's own stays.
    saved->title = "Standup";
    saved->audioRef = (calls / "quiet2").string();
    saved->id = "quiet2";
    store->saveRecording(*saved);
    finish(processor->process("quiet2", makeCall("quiet2", false), std::nullopt, std::nullopt, collect()));
    EXPECT_EQ(store->recording("quiet2")->title, "Standup");
}

TEST_F(CallProcessorTest, KeepsThePriorTranscriptWhenReTranscriptionFindsNoWords)
{
    auto processor = makeProcessor();
    const auto tracks = makeCall("again", false);
    store->saveRecording(Recording { .id = "again",
        .kind = Recording::Kind::call,
        .audioRef = tracks.micURL.parent_path().string(),
        .transcript = "[00:01] You: earlier words",
        .durationSeconds = 15 });
    Support::Log::Capture log;
    EXPECT_EQ(finish(processor->retranscribe(*store->recording("again"), collect())),
        (std::vector<Progress> { Progress::failed("re-transcription returned no words") }));
    EXPECT_TRUE(log.contains("Corvelle call re-transcription returned no words \u2014 prior transcript kept"));
    EXPECT_EQ(store->recording("again")->transcript, "[00:01] You: earlier words");
    EXPECT_TRUE(std::filesystem::exists(tracks.micURL));
    EXPECT_TRUE(CallProcessor::needsProcessing(*store->recording("again")));
}

TEST_F(CallProcessorTest, AbsorbsAnEmptyPolishAndAFailedTitle)
{
    transport->onPolish = [](const std::string&) { return std::string(" \n "); };
    transport->onTitle
        = [](const std::string&) -> std::string { throw VoiceClient::VoiceTransportError::network("HTTP 502", 502); };
    auto processor = makeProcessor();
    EXPECT_EQ(
        finish(processor->process("c", makeCall("c"), std::nullopt, std::nullopt, collect())), transcribedAndDone);
    const auto saved = store->recording("c");
    EXPECT_EQ(saved->transcript, *saved->rawTranscript);
    ASSERT_TRUE(saved->title);
    EXPECT_EQ(saved->title->rfind("Call \u2014 ", 0), 0u) << *saved->title;
    EXPECT_GT(saved->title->size(), std::string("Call \u2014 ").size() + 6);
}

TEST_F(CallProcessorTest, KeepsTheAudioWhenTheFinalSaveFailsAndFinishesOnRetry)
{
    bool diskFull = true;
    store->failSave = [&](const Recording& recording) { return diskFull && recording.summary.has_value(); };
    expanderReply = "pairs";
    auto processor = makeProcessor();
    const auto tracks = makeCall("c");
    store->saveRecording(Recording { .id = "c", .kind = Recording::Kind::call, .notes = "call Ann" });
    Support::Log::Capture log;
    const auto outcome = finish(processor->process("c", tracks, std::nullopt, std::nullopt, collect()));
    ASSERT_EQ(outcome.size(), 5u);
    EXPECT_EQ(outcome.back(), Progress::failed("disk I/O error"));
    EXPECT_TRUE(log.contains("Corvelle call pipeline failed: std.exception code=0"));
    EXPECT_FALSE(log.contains("Corvelle call cost EST"));
    auto kept = store->recording("c");
    EXPECT_EQ(kept->audioRef, (calls / "c").string());
    EXPECT_EQ(kept->rawTranscript, woven);
    EXPECT_TRUE(CallProcessor::needsProcessing(*kept));
    EXPECT_TRUE(std::filesystem::exists(tracks.systemURL));
    EXPECT_TRUE(expanderPrompts.empty());

    diskFull = false;
    EXPECT_EQ(finish(processor->retranscribe(*kept, collect())), transcribedAndDone);
    EXPECT_FALSE(CallProcessor::needsProcessing(*store->recording("c")));
    EXPECT_FALSE(std::filesystem::exists(calls / "c"));
    EXPECT_EQ(store->recording("c")->notes, CallNotesExpansion::compose("call Ann", "pairs"));
}

TEST_F(CallProcessorTest, FailsOnATranscriptionErrorAndKeepsTheCallAwaitingProcessing)
{
    transport->onTranscribe = [](std::span<const std::uint8_t>, std::stop_token) -> std::string {
        throw VoiceClient::VoiceTransportError::network("HTTP 500", 500);
    };
    auto processor = makeProcessor();
    const auto outcome = finish(processor->process("c", makeCall("c"), "us.zoom.xos", std::nullopt, collect()));
    EXPECT_EQ(
        outcome, (std::vector<Progress> { Progress::failed("The speech service could not be reached (HTTP 500).") }));
    const auto kept = store->recording("c");
    EXPECT_EQ(kept->transcript, "");
    EXPECT_TRUE(CallProcessor::needsProcessing(*kept));
    EXPECT_TRUE(std::filesystem::exists(calls / "c" / "mic.wav"));
}

TEST_F(CallProcessorTest, KeepsEditsSavedWhileARunIsUnderWay)
{
    expanderReply = "call Ann\n\u2192 Them: call me";
    auto processor = makeProcessor();
    lens = AppCore::CallLens { "lens_sales", "Sales call", "Find the objections.", "", true, {} };
    const auto tracks = makeCall("c");
    // While the transcript is polished, the user types a note, picks a lens and marks a moment.
    transport->onPolish = [&](const std::string& text) {
        auto row = store->recording("c");
        row->notes = "call Ann";
        row->lensID = "lens_sales";
        row->highlights = std::vector<std::int64_t> { 5000 };
        row->liveNotes = "live";
        store->saveRecording(*row);
        return text;
    };
    EXPECT_EQ(finish(processor->process("c", tracks, std::nullopt, std::nullopt, collect())), transcribedAndDone);
    const auto saved = store->recording("c");
    EXPECT_EQ(saved->notes, CallNotesExpansion::compose("call Ann", "call Ann\n\u2192 Them: call me"));
    EXPECT_EQ(saved->lensID, "lens_sales");
    EXPECT_EQ(saved->highlights, (std::vector<std::int64_t> { 5000 }));
    EXPECT_EQ(saved->liveNotes, "live");
    EXPECT_EQ(saved->summary, "The recap.");
    ASSERT_EQ(transport->summaryRequests().size(), 1u);
    EXPECT_EQ(transport->summaryRequests()[0].brief,
        "ANALYSIS LENS: Sales call\nFind the objections.\nUSER-MARKED MOMENTS: [00:05]");
    ASSERT_EQ(expanderPrompts.size(), 1u);
    EXPECT_EQ(expanderPrompts[0], CallNotesExpansion::prompt("call Ann", woven));
}

TEST_F(CallProcessorTest, ReanalyzesFromTheRawTranscriptAndChangesOnlyTheSummary)
{
    auto processor = makeProcessor();
    const Recording call { .id = "c",
        .kind = Recording::Kind::call,
        .transcript = "polished",
        .rawTranscript = "raw",
        .durationSeconds = 42,
        .title = "Kept",
        .summary = "old" };
    store->saveRecording(call);
    transport->onSummarize
        = [](const std::string& text, const std::optional<std::string>&) { return "new from " + text; };
    EXPECT_EQ(finish(processor->reanalyze(call, collect())),
        (std::vector<Progress> { Progress::summarizing(), Progress::finished() }));
    auto saved = store->recording("c");
    EXPECT_EQ(saved->summary, "new from raw");
    EXPECT_EQ(saved->title, "Kept");
    EXPECT_EQ(saved->transcript, "polished");
    EXPECT_EQ(transport->summaryRequests()[0].signals.durationSeconds, 42);

    struct Case {
        std::optional<std::string> raw;
        std::string transcript;
        std::vector<Progress> expected;
        std::optional<std::string> summary;
    };
    const std::vector<Case> cases {
        { " \n", "polished", { Progress::summarizing(), Progress::finished() }, "new from polished" },
        { std::nullopt, " ", { Progress::failed("no transcript to reanalyze") }, "old" },
    };
    for (const auto& testCase : cases) {
        auto variant = call;
        variant.rawTranscript = testCase.raw;
        variant.transcript = testCase.transcript;
        store->saveRecording(variant);
        EXPECT_EQ(finish(processor->reanalyze(variant, collect())), testCase.expected);
        EXPECT_EQ(store->recording("c")->summary, testCase.summary);
    }

    // A recording the store no longer lists is analysed as given and saved back.
    const Recording gone { .id = "gone", .kind = Recording::Kind::call, .transcript = "words" };
    EXPECT_EQ(finish(processor->reanalyze(gone, collect())).back(), Progress::finished());
    EXPECT_EQ(store->recording("gone")->summary, "new from words");

    transport->onSummarize = [](const std::string&, const std::optional<std::string>&) -> std::string {
        throw VoiceClient::VoiceTransportError::quotaExceeded();
    };
    Support::Log::Capture log;
    EXPECT_EQ(finish(processor->reanalyze(gone, collect())).back(),
        Progress::failed("The speech service's quota is used up for now."));
    EXPECT_TRUE(log.contains("Corvelle call reanalyze failed: VoiceClient.VoiceTransportError code=3"));
    EXPECT_EQ(store->recording("gone")->summary, "new from words");
}

TEST_F(CallProcessorTest, RetranscribesFromTheKeptFolderWithTheLongerTrack)
{
    auto processor = makeProcessor();
    EXPECT_EQ(finish(processor->retranscribe(Recording { .id = "done", .kind = Recording::Kind::call }, collect())),
        (std::vector<Progress> { Progress::finished() }));

    const auto tracks = makeCall("c");
    std::filesystem::remove(tracks.systemURL);
    store->saveRecording(Recording { .id = "c",
        .kind = Recording::Kind::call,
        .audioRef = (calls / "c").string(),
        .createdAt = Support::Date::fromSecondsSince1970(1000) });
    EXPECT_EQ(finish(processor->retranscribe(*store->recording("c"), collect())),
        (std::vector<Progress> { Progress::transcribing(1, 2), Progress::transcribing(2, 2), Progress::summarizing(),
            Progress::finished() }));
    const auto saved = store->recording("c");
    EXPECT_EQ(saved->durationSeconds, 15.0);
    EXPECT_EQ(saved->rawTranscript, "[00:02] You: mic words mic words");
    EXPECT_EQ(saved->createdAt, Support::Date::fromSecondsSince1970(1000));
}

TEST_F(CallProcessorTest, LeavesAFolderOutsideTheCallsFolderAlone)
{
    auto processor = makeProcessor();
    const auto outside = scratch.path() / "Documents";
    std::filesystem::create_directories(outside);
    writeFile(outside / "mic.wav", wavFile(framedTrack(500, { { 100, 120 } }, 480, micLevel)));
    store->saveRecording(Recording { .id = "c", .kind = Recording::Kind::call, .audioRef = outside.string() });
    Support::Log::Capture log;
    EXPECT_EQ(finish(processor->retranscribe(*store->recording("c"), collect())).back(), Progress::finished());
    EXPECT_TRUE(std::filesystem::exists(outside / "mic.wav"));
    EXPECT_TRUE(log.contains("Corvelle call folder left in place"));
    EXPECT_FALSE(store->recording("c")->audioRef);
}

namespace {

// Records how each track reaches it and answers every span given with words, reporting progress
// span by span. With `takesSpans` off it keeps the default for spans found by its caller, as a
// transcriber that does not work span by span does.
class RecordingTrackTranscriber final : public CallTrackTranscribing {
public:
    struct Call {
        std::string track;
        std::optional<std::vector<VoicedSpan>> spans;
        bool operator==(const Call&) const = default;
    };

    explicit RecordingTrackTranscriber(bool takesSpans)
        : takesSpans_(takesSpans)
    {
    }

    std::vector<SpokenSegment> transcribe(const std::filesystem::path& track, const AppCore::RoutingSignals&,
        const Progress& onProgress, std::stop_token) override
    {
        calls.push_back({ track.filename().string(), std::nullopt });
        if (onProgress)
            onProgress(1, 1);
        return { { 1, 2, "words" } };
    }
    std::vector<SpokenSegment> transcribeWithSpans(const std::filesystem::path& track,
        const std::vector<VoicedSpan>& spans, const AppCore::RoutingSignals& signals, const Progress& onProgress,
        std::stop_token stop) override
    {
        if (!takesSpans_)
            return CallTrackTranscribing::transcribeWithSpans(track, spans, signals, onProgress, stop);
        calls.push_back({ track.filename().string(), spans });
        std::vector<SpokenSegment> segments;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            segments.push_back({ spans[i].start, spans[i].end, "words" });
            if (onProgress)
                onProgress(static_cast<int>(i + 1), static_cast<int>(spans.size()));
        }
        return segments;
    }

    // Touched by the run only, read after it ended.
    std::vector<Call> calls;

private:
    bool takesSpans_;
};

std::vector<VoicedSpan> spansOfTrack(const std::filesystem::path& file)
{
    const auto track = WAVTrack::File::open(file);
    return VoicedSpanFinder::spans(track->samples(), track->sampleRate());
}

} // namespace

// Each track is searched once: the spans counted for the progress total are the ones the
// transcriber gets, the microphone's first. A transcriber that does not take spans gets the
// tracks, and a track that cannot be searched goes to the transcriber without spans.
TEST_F(CallProcessorTest, HandsTheSpansItCountedToTheTranscriber)
{
    struct Case {
        std::string name;
        bool takesSpans;
        bool micUnreadable;
        std::vector<Progress> progress;
    };
    const std::vector<Case> cases {
        { "spans taken", true, false,
            { Progress::transcribing(1, 3), Progress::transcribing(2, 3), Progress::transcribing(3, 3) } },
        { "spans not taken", false, false, { Progress::transcribing(1, 3), Progress::transcribing(3, 3) } },
        { "microphone track unreadable", true, true, { Progress::transcribing(1, 1), Progress::transcribing(1, 1) } },
    };
    for (const auto& c : cases) {
        const auto tracks = makeCall("spans");
        const auto micSpans = spansOfTrack(tracks.micURL);
        const auto systemSpans = spansOfTrack(tracks.systemURL);
        ASSERT_EQ(micSpans.size(), 2u);
        ASSERT_EQ(systemSpans.size(), 1u);
        if (c.micUnreadable) {
            // A folder in the track's place opens, and with enough entries its size says there
            // is a frame of samples or more, but it cannot be read.
            std::filesystem::remove(tracks.micURL);
            std::filesystem::create_directory(tracks.micURL);
            for (int entry = 0; entry < 64; ++entry)
                writeFile(tracks.micURL / ("entry-of-a-folder-that-is-no-track-" + std::to_string(entry)), {});
            ASSERT_GE(WAVTrack::File::open(tracks.micURL)->sampleBytes(), 960u);
        }
        auto transcriber = std::make_shared<RecordingTrackTranscriber>(c.takesSpans);
        auto processor = makeProcessor(false, transcriber);
        auto seen = finish(processor->process("spans", tracks, std::nullopt, std::nullopt, collect()));
        std::erase_if(seen, [](const Progress& value) { return value.kind != Progress::Kind::transcribing; });
        EXPECT_EQ(seen, c.progress) << c.name;

        using Call = RecordingTrackTranscriber::Call;
        const std::vector<Call> expected = c.micUnreadable
            ? std::vector<Call> { { "mic.wav", std::nullopt }, { "system.wav", systemSpans } }
            : c.takesSpans ? std::vector<Call> { { "mic.wav", micSpans }, { "system.wav", systemSpans } }
                           : std::vector<Call> { { "mic.wav", std::nullopt }, { "system.wav", std::nullopt } };
        EXPECT_EQ(transcriber->calls, expected) << c.name;
        std::filesystem::remove_all(calls / "spans");
        store->deleteRecording("spans");
    }
}

TEST(CallProcessorRules, AppliesTheLiveTranscriptAndProcessingRules)
{
    struct LiveCase {
        double duration, voiced;
        std::int64_t lastFinalMs, words;
        bool expected;
    };
    const std::vector<LiveCase> live {
        { 600, 50, 299'000, 1000, false },
        { 600, 2.9, 300'000, 0, true },
        { 600, 100, 300'000, 79, false },
        { 600, 100, 300'000, 80, true },
        { 0, 0, 0, 0, true },
    };
    for (const auto& c : live)
        EXPECT_EQ(CallProcessor::canUseLiveTranscript(c.duration, c.voiced, c.lastFinalMs, c.words), c.expected)
            << c.lastFinalMs << " " << c.voiced << " " << c.words;

    const Recording waiting { .id = "a", .kind = Recording::Kind::call, .audioRef = "/x" };
    auto finished = waiting;
    finished.summary = "recap";
    auto silent = waiting;
    silent.audioRef.reset();
    auto dictation = waiting;
    dictation.kind = Recording::Kind::dictation;
    EXPECT_TRUE(CallProcessor::needsProcessing(waiting));
    EXPECT_FALSE(CallProcessor::needsProcessing(finished));
    EXPECT_FALSE(CallProcessor::needsProcessing(silent));
    EXPECT_FALSE(CallProcessor::needsProcessing(dictation));
}

TEST(CallProcessorRules, ReadsDurationsAndVoicedSecondsFromTrackFiles)
{
    TestSupport::ScratchFolder folder;
    const auto path = [&](const char* name) { return folder.path() / name; };
    writeFile(path("header.wav"), wavFile({}));
    writeFile(path("rate0.wav"), wavFile(std::vector<std::uint8_t>(32000), 0));
    writeFile(path("8k.wav"), wavFile(std::vector<std::uint8_t>(32000), 8000));
    writeFile(path("speech.wav"), wavFile(framedTrack(334, { { 100, 120 } })));
    EXPECT_EQ(CallProcessor::wavDurationSeconds(path("header.wav")), 0);
    EXPECT_EQ(CallProcessor::wavDurationSeconds(path("missing.wav")), 0);
    EXPECT_DOUBLE_EQ(CallProcessor::wavDurationSeconds(path("rate0.wav")), 1.0);
    EXPECT_DOUBLE_EQ(CallProcessor::wavDurationSeconds(path("8k.wav")), 2.0);
    EXPECT_EQ(CallProcessor::wavVoicedSeconds(path("header.wav")), 0);
    EXPECT_NEAR(CallProcessor::wavVoicedSeconds(path("speech.wav")), 1.7, 1e-9);
    EXPECT_EQ(CallProcessor::spanCount(path("speech.wav")), 1);
    EXPECT_NEAR(CallProcessor::voicedSeconds({ path("speech.wav"), path("speech.wav"), 10 }), 3.4, 1e-9);
}
