#include <gtest/gtest.h>

#include <algorithm>

#include "CoordinatorFixture.h"
#include "Store/SQLiteStatement.h"

using namespace CoordinatorTesting;
using AppCore::Activity;

namespace {

constexpr const char* longTranscript = "um so we need to ship the build today and uh then tell the whole team about it";

struct RouteCase {
    const char* name;
    AppCore::ModeWeight weight;
    bool gate;
    std::string transcript;
    std::optional<std::string> enhanced; // none: the request fails
    std::string expectedText;
    std::string route;
    std::string path;
    bool expectsEnhanced;
    std::string sampleRoute;
    std::size_t enhanceRequests;
};

const RouteCase routeCases[] = {
    { "raw mode skips the model", AppCore::ModeWeight::raw, true, longTranscript, "Never used.", longTranscript, "skip",
        "batch", false, "batch", 0 },
    { "clean text passes the gate unchanged", AppCore::ModeWeight::light, true, "Please send the report today.",
        "Never used.", "Please send the report today.", "skip", "batch", false, "batch", 0 },
    { "lenient gate capitalises", AppCore::ModeWeight::light, true, "please send the report today", "Never used.",
        "Please send the report today.", "local", "batch", false, "local", 0 },
    { "trivial take with the gate off", AppCore::ModeWeight::light, false, "sounds good, thanks", "Never used.",
        "Sounds good, thanks.", "local", "trivial", false, "trivial", 0 },
    { "blocking enhancement kept", AppCore::ModeWeight::light, true, longTranscript,
        "So we need to ship the build today, and then tell the whole team about it.",
        "So we need to ship the build today, and then tell the whole team about it.", "blocking", "batch", true,
        "blocking", 1 },
    { "enhancement that strays is dropped", AppCore::ModeWeight::light, true, longTranscript,
        "Here is a completely unrelated paragraph about gardening tomatoes and watering plants", longTranscript,
        "blocking", "batch", false, "blocking", 1 },
    { "empty enhancement", AppCore::ModeWeight::heavy, true, longTranscript, " \n ", longTranscript, "blocking",
        "batch", false, "blocking", 1 },
    { "failed enhancement", AppCore::ModeWeight::heavy, true, longTranscript, std::nullopt, longTranscript, "blocking",
        "batch", false, "blocking", 1 },
    { "control characters are stripped", AppCore::ModeWeight::light, true, longTranscript,
        "So we need to ship\x07 the build today\x1b and then tell the whole team about it.",
        "So we need to ship the build today and then tell the whole team about it.", "blocking", "batch", true,
        "blocking", 1 },
};

} // namespace

TEST(DictationCoordinatorDelivery, ChoosesTheEnhanceRouteAndLogsItsTiming)
{
    for (const auto& c : routeCases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.mode.weight = c.weight;
        h.gate = c.gate;
        h.transport->transcripts = { std::optional<std::string>(c.transcript) };
        h.transport->enhanced = c.enhanced;
        h.capture->chunks = { CaptureKit::AudioChunk(CaptureKit::Bytes(320, 0x40), 0.4) };
        auto coordinator = h.make();
        Support::Log::Capture log;

        EXPECT_TRUE(h.take(*coordinator));

        EXPECT_EQ(h.inserter->texts, std::vector<std::string> { c.expectedText });
        EXPECT_EQ(h.transport->enhanceRequests.size(), c.enhanceRequests);
        EXPECT_TRUE(h.hasEvent("inserted:" + c.expectedText));
        EXPECT_TRUE(log.contains(fmt::format("Corvelle dictation timing settle=0ms enhance=0ms insert=0ms total=0ms "
                                             "path={} enhanced={}",
            c.path, c.expectsEnhanced ? "y" : "n")));
        EXPECT_TRUE(log.contains(fmt::format("Corvelle dictation xray press_to_ready=42ms release_to_first_char=0ms "
                                             "enhance_ttft=0ms release_to_done=0ms path={} enhance_route={} fallback=0",
            c.path, c.route)));
        ASSERT_EQ(h.samples.size(), 1u);
        EXPECT_EQ(std::get<1>(h.samples[0]), c.weight == AppCore::ModeWeight::raw ? "verbatim" : "enhanced");
        EXPECT_EQ(std::get<2>(h.samples[0]), c.sampleRoute);
        EXPECT_EQ(h.diagnostics->lines().back(), fmt::format("take path={} voiced=y empty=n", c.path));

        const auto saved = h.saved();
        ASSERT_EQ(saved.size(), 1u);
        const auto& r = saved[0];
        EXPECT_EQ(r.kind, AppCore::Recording::Kind::dictation);
        EXPECT_EQ(r.transcript, c.expectedText);
        EXPECT_EQ(r.appTarget, "com.example.editor");
        EXPECT_NEAR(r.durationSeconds, 1.0, 0.01);
        EXPECT_EQ(r.audioRef, std::nullopt);
        const bool enhancementRan = c.route == "blocking";
        // A reply the sanity rule refused still came from the mode; one that failed or was empty
        // did not.
        const bool refused = enhancementRan && !c.expectsEnhanced && c.enhanced
            && c.enhanced->find_first_not_of(" \n") != std::string::npos;
        EXPECT_EQ(r.rawTranscript, c.expectsEnhanced ? std::optional<std::string>(c.transcript) : std::nullopt);
        EXPECT_EQ(r.modeUsed,
            (!enhancementRan || c.expectsEnhanced || refused) ? std::optional<std::string>(h.mode.name)
                                                              : std::nullopt);
        EXPECT_EQ(h.eventsStartingWith("kept:"),
            refused ? std::vector<std::string> { "kept:refusedCleanup:" + *c.enhanced } : std::vector<std::string> {});

        EXPECT_EQ(coordinator->lastDestination(), DictationCore::InsertionOutcome::inserted("com.example.editor"));
        EXPECT_EQ(coordinator->lastDictation(), c.expectedText);
        EXPECT_EQ(h.activities(),
            (std::vector<Activity> {
                Activity::listening, Activity::processing, Activity::delivering, Activity::peeking }));
        EXPECT_EQ(h.sleeper->durations, std::vector<Support::Clock::Duration> { std::chrono::milliseconds(900) });
    }
}

namespace {

struct ProgressiveCase {
    const char* name;
    bool socket;
    std::vector<std::string> socketPieces;
    bool socketFails;
    bool socketAvailable;
    bool transportStreams;
    std::vector<std::string> edgePieces;
    std::optional<std::string> edgeResult; // none: the edge stream fails
    bool progressive;
    // Expected:
    std::vector<std::string> typed;
    std::vector<std::string> inserted; // through the inserter
    std::string route;
    std::string finalText;
    bool expectsOnInserted;
    const char* logLine;
};

const std::string rawText = longTranscript;

const ProgressiveCase progressiveCases[] = {
    { "socket stream typed as it arrives", true, { "So we need ", "to ship the build", " today." }, false, true, false,
        {}, std::nullopt, true, { "So we need to ship the build", " today." }, {}, "socket",
        "So we need to ship the build today.", true, nullptr },
    { "socket stream typing nothing falls back to the edge", true, { "  ", "\n" }, false, true, true,
        { "So we need to ship it today." }, "So we need to ship it today.", true,
        { "So we need to ship it", " today." }, {}, "edge", "So we need to ship it today.", true, nullptr },
    { "no socket, no streaming transport: blocking", true, {}, false, false, false, {}, std::nullopt, true, {},
        { "So we need to ship the build today and then tell the whole team about it." }, "blocking",
        "So we need to ship the build today and then tell the whole team about it.", true, nullptr },
    { "short socket answer inserted in one go", true, { "Ship it." }, false, true, false, {}, std::nullopt, true,
        { "Ship it." }, {}, "socket", "Ship it.", true, nullptr },
    { "edge stream failing part-way is completed from the raw words", false, {}, false, false, true,
        { "So we need to ship " }, std::nullopt, true,
        { "So we need to ship", " the build today and uh then tell the whole team about it" }, {}, "edge",
        "So we need to ship the build today and uh then tell the whole team about it", true,
        "Corvelle progressive reconciled degraded=n" },
    { "edge stream that types nothing and fails delivers the raw text", false, {}, false, false, true, {}, std::nullopt,
        true, {}, { longTranscript }, "edge", longTranscript, true, nullptr },
    { "edge answer without pieces goes through the inserter", false, {}, false, false, true, {},
        "So we need to ship the build today.", true, {}, { "So we need to ship the build today." }, "edge",
        "So we need to ship the build today.", true, nullptr },
    { "progressive off: blocking even with a socket", true, { "never" }, false, true, true, {}, std::nullopt, false, {},
        { "So we need to ship the build today and then tell the whole team about it." }, "blocking",
        "So we need to ship the build today and then tell the whole team about it.", true, nullptr },
};

} // namespace

TEST(DictationCoordinatorDelivery, TypesStreamedEnhancementsProgressively)
{
    for (const auto& c : progressiveCases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.gate = false;
        h.progressive = c.progressive;
        h.typer = std::make_shared<RecordingTyper>();
        std::shared_ptr<StreamingScriptedTransport> streaming;
        if (c.transportStreams) {
            streaming = std::make_shared<StreamingScriptedTransport>();
            streaming->pieces = c.edgePieces;
            streaming->streamedResult = c.edgeResult;
            h.transport = streaming;
            h.streaming = streaming;
        }
        h.transport->transcripts = { std::optional<std::string>(rawText) };
        h.transport->enhanced = "So we need to ship the build today and then tell the whole team about it.";
        auto deps = h.dependencies();
        int socketCalls = 0;
        if (c.socket) {
            deps.socketEnhance
                = [&](const std::string& text, const AppCore::Mode&, const AppCore::RoutingSignals&,
                      const DictationCoordinator::DictationCoordinator::PieceHandler& onPiece, std::stop_token) {
                      ++socketCalls;
                      EXPECT_EQ(text, rawText);
                      if (!c.socketAvailable) {
                          return false;
                      }
                      for (const auto& piece : c.socketPieces) {
                          onPiece(piece);
                      }
                      if (c.socketFails) {
                          throw std::runtime_error("socket closed");
                      }
                      return true;
                  };
        }
        auto coordinator = h.make(std::move(deps));
        Support::Log::Capture log;

        EXPECT_TRUE(h.take(*coordinator));

        EXPECT_EQ(h.typer->typed, c.typed);
        EXPECT_EQ(h.inserter->texts, c.inserted);
        EXPECT_TRUE(log.contains("enhance_route=" + c.route));
        EXPECT_EQ(coordinator->lastDictation(), c.finalText);
        EXPECT_EQ(h.hasEvent("inserted:" + c.finalText), c.expectsOnInserted);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine));
        }
        if (!c.typed.empty()) {
            EXPECT_EQ(h.typer->begins, 1);
            EXPECT_EQ(h.typer->expected, "com.example.editor");
        }
        EXPECT_EQ(socketCalls > 0, c.socket && c.progressive);
        const auto saved = h.saved();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].transcript, c.finalText);
        EXPECT_EQ(coordinator->activity(), Activity::peeking);
    }
}

TEST(DictationCoordinatorDelivery, ASocketThatGivesUpAfterTypingBeganIsCompletedFromTheRawWordsNotTypedAgain)
{
    Harness h;
    h.gate = false;
    h.typer = std::make_shared<RecordingTyper>();
    auto streaming = std::make_shared<StreamingScriptedTransport>();
    streaming->pieces = { "So we need to ship it today." };
    streaming->streamedResult = "So we need to ship it today.";
    h.transport = streaming;
    h.streaming = streaming;
    h.transport->transcripts = { std::optional<std::string>(rawText) };
    auto deps = h.dependencies();
    deps.socketEnhance = [](const std::string&, const AppCore::Mode&, const AppCore::RoutingSignals&,
                             const DictationCoordinator::DictationCoordinator::PieceHandler& onPiece, std::stop_token) {
        onPiece("So we need to ship the build today and then tell the whole team about it.");
        return false;
    };
    auto coordinator = h.make(std::move(deps));
    Support::Log::Capture log;

    EXPECT_TRUE(h.take(*coordinator));

    EXPECT_EQ(h.typer->typed,
        (std::vector<std::string> { "So we need to ship the build today and then tell the whole team about", " it" }));
    EXPECT_EQ(h.typer->begins, 1);
    EXPECT_EQ(h.typer->ends, 1);
    EXPECT_EQ(streaming->streams, 0);
    EXPECT_TRUE(h.inserter->texts.empty());
    EXPECT_TRUE(log.contains("enhance_route=socket"));
}

TEST(DictationCoordinatorDelivery, AFocusLostMidTypingSavesTheWholeTakeAndOffersWhatDidNotGoIn)
{
    Harness h;
    h.gate = false;
    h.typer = std::make_shared<RecordingTyper>();
    h.typer->failFromCall = 2;
    auto streaming = std::make_shared<StreamingScriptedTransport>();
    streaming->pieces = { "So we need to ship ", "the build today and then ", "tell the whole team." };
    streaming->streamedResult = "So we need to ship the build today and then tell the whole team.";
    h.transport = streaming;
    h.streaming = streaming;
    h.transport->transcripts = { std::optional<std::string>(rawText) };
    auto coordinator = h.make();
    Support::Log::Capture log;
    h.take(*coordinator);
    // The opening words wait for the sanity rule, then go in as one chunk.
    EXPECT_EQ(
        h.typer->typed, std::vector<std::string> { "So we need to ship the build today and then tell the whole" });
    EXPECT_TRUE(log.contains("Corvelle progressive stopped: focus moved"));
    EXPECT_FALSE(std::any_of(h.events.begin(), h.events.end(), [](auto& e) { return e.rfind("inserted:", 0) == 0; }));
    EXPECT_EQ(h.eventsStartingWith("kept:"), std::vector<std::string> { "kept:focusMoved:team." });
    ASSERT_EQ(h.saved().size(), 1u);
    EXPECT_EQ(h.saved()[0].transcript, "So we need to ship the build today and then tell the whole team.");
    EXPECT_EQ(h.saved()[0].rawTranscript, rawText);
}

TEST(DictationCoordinatorDelivery, AStreamedTakeStoppedPartWayOffersTheRestUnderItsOwnReason)
{
    using Reason = DictationCore::TypingStop::Reason;
    // Typed as one chunk up to "soon.", which fails: the keys before the refused character went in.
    const std::string whole = "So we need to ship the build today and then tell the whole team \U0001F680 soon.";
    const struct {
        const char* name;
        DictationCore::TypingStop stop;
        std::string offered;
        const char* logged;
    } cases[] = {
        { "the focus moved", {}, "kept:focusMoved:" + whole, "stopped: focus moved" },
        // The keys went in up to the character: the rest begins with it.
        { "a character the window cannot take", { Reason::untypableCharacter, "\U0001F680" },
            "untypable:\U0001F680:\U0001F680 soon.", "stopped: the window cannot take U+1F680" },
        { "a screenful", { Reason::screenful, {} }, "kept:screenful:" + whole, "stopped: a screenful typed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const auto typer = h.streamsInto(rawText,
            { "So we need to ship ", "the build today and then ", "tell the whole team \U0001F680 soon." }, whole);
        typer->failFromCall = 1;
        typer->stop = c.stop;
        auto coordinator = h.make();
        Support::Log::Capture log;
        h.take(*coordinator);

        std::vector<std::string> offered = h.eventsStartingWith("kept:");
        const auto untypable = h.eventsStartingWith("untypable:");
        offered.insert(offered.end(), untypable.begin(), untypable.end());
        EXPECT_EQ(offered, std::vector<std::string> { c.offered });
        EXPECT_TRUE(log.contains(std::string("Corvelle progressive ") + c.logged));
        ASSERT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(h.saved()[0].transcript, whole);
    }
}

TEST(DictationCoordinatorDelivery, AStreamedTakeWhoseFieldLacksATypedCharacterNamesItInThePanel)
{
    const std::string whole = "So we need to ship the build today and then tell the whole team \u2713";
    for (const bool lacks : { false, true }) {
        SCOPED_TRACE(lacks ? "a character missing" : "every character there");
        Harness h;
        const auto typer = h.streamsInto(
            rawText, { "So we need to ship ", "the build today and then ", "tell the whole team \u2713" }, whole);
        if (lacks) {
            typer->missing = "\u2713";
        }
        auto coordinator = h.make();
        h.take(*coordinator);

        EXPECT_EQ(h.eventsStartingWith("untypable:"),
            lacks ? std::vector<std::string> { "untypable:\u2713:" + whole } : std::vector<std::string> {});
        // The watcher that learns corrections from the field is not fooled by the gap.
        EXPECT_EQ(h.eventsStartingWith("inserted:").size(), lacks ? 0u : 1u);
        EXPECT_TRUE(h.eventsStartingWith("kept:").empty());
        ASSERT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(h.saved()[0].transcript, whole);
        EXPECT_EQ(coordinator->lastDictation(), whole);
    }
}

TEST(DictationCoordinatorDelivery, APressWhileTypingAbortsTheOldTakeWithoutWaitingForTheChunk)
{
    Harness h;
    h.gate = false;
    h.typer = std::make_shared<RecordingTyper>();
    auto streaming = std::make_shared<StreamingScriptedTransport>();
    streaming->pieces = { "So we need to ship ", "the build today and then ", "tell the whole team." };
    streaming->streamedResult = "So we need to ship the build today and then tell the whole team.";
    h.transport = streaming;
    h.streaming = streaming;
    h.transport->transcripts = { std::optional<std::string>(rawText) };
    auto coordinator = h.make();
    int presses = 0;
    h.typer->whileTyping = [&] {
        // The new press runs while the first chunk is being typed: it must not wait on it.
        if (presses++ == 0) {
            coordinator->press();
        }
    };
    const bool done = h.take(*coordinator);
    EXPECT_TRUE(done);
    // The opening words wait for the sanity rule, then go in as one chunk.
    EXPECT_EQ(
        h.typer->typed, std::vector<std::string> { "So we need to ship the build today and then tell the whole" });
    EXPECT_EQ(h.typer->ends, 1);
    EXPECT_TRUE(h.inserter->texts.empty());
    EXPECT_TRUE(h.samples.empty());
    // The whole answer is saved, and what the newer press kept out of the field is offered.
    ASSERT_EQ(h.saved().size(), 1u);
    EXPECT_EQ(h.saved()[0].transcript, "So we need to ship the build today and then tell the whole team.");
    EXPECT_EQ(h.eventsStartingWith("kept:"), std::vector<std::string> { "kept:restOfTake:team." });
    EXPECT_EQ(h.diagnostics->lines().back(), "take path=batch voiced=n empty=n");
    EXPECT_EQ(coordinator->activity(), Activity::listening);
    EXPECT_TRUE(coordinator->hasLiveTake());
}

TEST(DictationCoordinatorDelivery, ReactsToWhereTheInserterPutTheText)
{
    const struct {
        const char* name;
        DictationCore::InsertionOutcome outcome;
        bool recoveryHandler;
        bool lateFailure;
        std::vector<std::string> expectedEvents;
        bool saves;
        std::vector<Activity> activities;
        std::size_t sleeps;
    } cases[] = {
        { "routed to the notepad", DictationCore::InsertionOutcome::routedToNotepad(), true, false,
            { "activeMode:none", "notepad:Sounds good, thanks." }, true,
            { Activity::listening, Activity::processing, Activity::delivering, Activity::peeking }, 1 },
        { "paste failed", DictationCore::InsertionOutcome::pasteFailed(), true, false,
            { "activeMode:none", "recovery:Sounds good, thanks." }, true,
            { Activity::listening, Activity::processing, Activity::peeking }, 0 },
        { "paste failed without a recovery panel", DictationCore::InsertionOutcome::pasteFailed(), false, false,
            { "activeMode:none", "notepad:Sounds good, thanks." }, true,
            { Activity::listening, Activity::processing, Activity::peeking }, 0 },
        { "paste found not to have landed later", DictationCore::InsertionOutcome::inserted("com.example.editor"), true,
            true, { "recovery:Sounds good, thanks.", "inserted:Sounds good, thanks.", "activeMode:none" }, true,
            { Activity::listening, Activity::processing, Activity::delivering, Activity::peeking }, 1 },
        // Every key went to the take's own window: nothing failed, so no panel says it did.
        { "typed into the take's window, which cannot confirm it",
            DictationCore::InsertionOutcome::typedUnconfirmed("org.example.noaccess"), true, false,
            { "inserted:Sounds good, thanks.", "activeMode:none" }, true,
            { Activity::listening, Activity::processing, Activity::delivering, Activity::peeking }, 1 },
        { "typed on one line into a terminal",
            DictationCore::InsertionOutcome::inserted("org.gnome.Terminal").withLineBreaksAsSpaces(), true, false,
            { "inserted:Sounds good, thanks.", "kept:lineBreaks:Sounds good, thanks.", "activeMode:none" }, true,
            { Activity::listening, Activity::processing, Activity::delivering, Activity::peeking }, 1 },
        // Typing began and the user moved on: the take waits as stopped by the focus, not as a
        // paste that failed.
        { "typing stopped when the focus moved", DictationCore::InsertionOutcome::stoppedByFocusMove(), true, false,
            { "activeMode:none", "kept:focusMoved:Sounds good, thanks." }, true,
            { Activity::listening, Activity::processing, Activity::peeking }, 0 },
        // The window could not take a character: the panel names it.
        { "typing stopped before a character the window cannot take",
            DictationCore::InsertionOutcome::stoppedBefore("🚀"), true, false,
            { "activeMode:none", "untypable:🚀:Sounds good, thanks." }, true,
            { Activity::listening, Activity::processing, Activity::peeking }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.gate = false;
        h.transport->transcripts = { std::optional<std::string>("sounds good, thanks") };
        h.inserter->outcome = c.outcome;
        h.inserter->lateFailure = c.lateFailure;
        auto deps = h.dependencies();
        if (!c.recoveryHandler) {
            deps.onPasteRecovery = nullptr;
        }
        auto coordinator = h.make(std::move(deps));
        const auto before = h.events.size();
        EXPECT_TRUE(h.take(*coordinator));
        std::vector<std::string> events(h.events.begin() + static_cast<std::ptrdiff_t>(before) + 2, h.events.end());
        EXPECT_EQ(events, c.expectedEvents);
        // Wherever the text went, the take is in the library.
        ASSERT_EQ(h.saved().size(), c.saves ? 1u : 0u);
        if (c.saves) {
            EXPECT_EQ(h.saved()[0].transcript, "Sounds good, thanks.");
        }
        EXPECT_EQ(h.activities(), c.activities);
        EXPECT_EQ(h.sleeper->durations.size(), c.sleeps);
        EXPECT_EQ(coordinator->lastDestination(), c.outcome);
        EXPECT_EQ(h.diagnostics->lines().back(), "take path=trivial voiced=n empty=n");
    }
}

TEST(DictationCoordinatorDelivery, LatencySampleNeedsTheCallbackAtRelease)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.transport->transcripts = { std::optional<std::string>("first take"), std::optional<std::string>("second take") };
    auto deps = h.dependencies();
    deps.onLatencySample = nullptr;
    std::int64_t nowMs = 0;
    deps.now = [&] { return Support::Clock::Instant(std::chrono::milliseconds(nowMs += 250)); };
    auto coordinator = h.make(std::move(deps));
    coordinator->press();
    h.settle();
    coordinator->release();
    coordinator->setOnLatencySample(
        [&](std::int64_t ms, const std::string&, const std::string&) { h.samples.emplace_back(ms, "", ""); });
    h.settle();
    EXPECT_TRUE(h.samples.empty());

    h.take(*coordinator);
    ASSERT_EQ(h.samples.size(), 1u);
    EXPECT_EQ(std::get<0>(h.samples[0]), 250);
}

TEST(DictationCoordinatorDelivery, RunsTheWholeTakeOnTheShippedMocks)
{
    Harness h;
    auto deps = h.dependencies();
    auto capture = std::make_shared<CaptureKit::MockAudioCapture>(CaptureKit::CaptureMode::dictation);
    deps.capture = capture;
    auto streamer = std::make_shared<VoiceClient::MockStreamingTranscriber>(
        std::vector<std::string> { "make this a clean email to the team about the launch timeline" }, 0);
    deps.streamer = streamer;
    deps.transport = std::make_shared<VoiceClient::MockTransport>(std::vector<std::string> {}, nullptr);
    deps.inserter = std::make_shared<DictationCore::MockTextInserter>(true, "com.example.mail");
    deps.minUtteranceSeconds = 0;
    deps.settleDelaySeconds = 0;
    deps.needsYouRecoverySeconds = 0;
    deps.resolveMode = [](const std::optional<std::string>&) { return AppCore::BuiltinModes::email(); };
    auto coordinator = h.make(std::move(deps));
    Support::Log::Capture log;
    EXPECT_TRUE(h.take(*coordinator));
    EXPECT_EQ(coordinator->lastDestination(), DictationCore::InsertionOutcome::inserted("com.example.mail"));
    EXPECT_TRUE(log.contains("path=stream"));
    EXPECT_EQ(h.diagnostics->lines().back(), "take path=stream voiced=y empty=n");
    ASSERT_EQ(h.saved().size(), 1u);
    EXPECT_EQ(h.saved()[0].modeUsed, AppCore::BuiltinModes::email().name);
    EXPECT_EQ(coordinator->activity(), Activity::peeking);
}

TEST(DictationCoordinatorDelivery, TimesEachStageOfTheTake)
{
    Harness h;
    h.transport->transcripts = { std::optional<std::string>(longTranscript) };
    h.transport->enhanced = "So we need to ship the build today, then tell the whole team about it.";
    h.transport->duringTranscribe = [&] { h.clock->advance(std::chrono::milliseconds(100)); };
    h.transport->duringEnhance = [&] { h.clock->advance(std::chrono::milliseconds(200)); };
    h.inserter->duringInsert = [&] { h.clock->advance(std::chrono::milliseconds(30)); };
    auto coordinator = h.make();
    Support::Log::Capture log;
    h.take(*coordinator);
    EXPECT_TRUE(log.contains(
        "Corvelle dictation timing settle=100ms enhance=200ms insert=30ms total=330ms path=batch enhanced=y"));
    // The text shows once the insert is done with it, not when it was handed over.
    EXPECT_TRUE(log.contains("Corvelle dictation xray press_to_ready=42ms release_to_first_char=330ms enhance_ttft=0ms "
                             "release_to_done=330ms path=batch enhance_route=blocking fallback=0"));
}

TEST(DictationCoordinatorDelivery, ASocketStreamFailingPartWayIsReconciledAndTimed)
{
    Harness h;
    h.gate = false;
    h.typer = std::make_shared<RecordingTyper>();
    h.transport->transcripts = { std::optional<std::string>(rawText) };
    auto deps = h.dependencies();
    deps.socketEnhance = [&](const std::string&, const AppCore::Mode&, const AppCore::RoutingSignals&,
                             const DictationCoordinator::DictationCoordinator::PieceHandler& onPiece, std::stop_token) {
        h.clock->advance(std::chrono::milliseconds(40));
        onPiece("Um so we need to ");
        h.clock->advance(std::chrono::milliseconds(60));
        onPiece("ship the bu");
        throw std::runtime_error("socket closed");
        return true;
    };
    auto coordinator = h.make(std::move(deps));
    Support::Log::Capture log;
    h.take(*coordinator);
    EXPECT_EQ(h.typer->typed,
        (std::vector<std::string> {
            "Um so we need to ship the", " build today and uh then tell the whole team about it" }));
    EXPECT_TRUE(log.contains("Corvelle progressive reconciled degraded=n"));
    EXPECT_TRUE(log.contains("release_to_first_char=40ms enhance_ttft=40ms"));
    EXPECT_TRUE(log.contains("enhance=100ms"));
    EXPECT_TRUE(h.inserter->texts.empty());
    EXPECT_TRUE(h.hasEvent("inserted:Um so we need to ship the build today and uh then tell the whole team about it"));
}

TEST(DictationCoordinatorDelivery, WorkLeftBehindByAGoneCoordinatorDoesNothing)
{
    Harness h;
    auto coordinator = h.make();
    coordinator->press();
    h.settle();
    bool done = false;
    coordinator->release([&] { done = true; });
    const auto eventsBefore = h.events.size();
    coordinator.reset();
    h.settle();
    EXPECT_FALSE(done);
    EXPECT_TRUE(h.inserter->texts.empty());
    EXPECT_EQ(h.events.size(), eventsBefore);
}

TEST(DictationCoordinatorDelivery, ATerminalGetsTheTakeOnOneLineAndTheWholeTextWaitsWithItsLineBreaks)
{
    Harness h;
    h.gate = false;
    h.typer = std::make_shared<RecordingTyper>();
    h.typer->terminal = true;
    auto streaming = std::make_shared<StreamingScriptedTransport>();
    streaming->pieces = { "git commit -m fix ", "the build\ngit push origin main" };
    streaming->streamedResult = "git commit -m fix the build\ngit push origin main";
    h.transport = streaming;
    h.streaming = streaming;
    h.transport->transcripts = { std::optional<std::string>("git commit dash m fix the build git push origin main") };
    auto coordinator = h.make();
    h.take(*coordinator);
    EXPECT_EQ(h.typer->typed, (std::vector<std::string> { "git commit -m fix the build git push origin", " main" }));
    EXPECT_EQ(h.eventsStartingWith("kept:"),
        std::vector<std::string> { "kept:lineBreaks:git commit -m fix the build\ngit push origin main" });
    EXPECT_TRUE(h.inserter->texts.empty());
    ASSERT_EQ(h.saved().size(), 1u);
    EXPECT_EQ(h.saved()[0].transcript, "git commit -m fix the build\ngit push origin main");
}

TEST(DictationCoordinatorDelivery, AStreamedReplyThatStraysFromTheSpokenWordsIsNeverTypedAndTheRawTextGoesIn)
{
    const std::string unrelated = "I'm sorry, but I cannot assist with that request because it violates the usage "
                                  "policy of this service. Please try again later.";
    for (const bool socket : { false, true }) {
        SCOPED_TRACE(socket ? "socket" : "edge");
        Harness h;
        h.gate = false;
        h.typer = std::make_shared<RecordingTyper>();
        auto streaming = std::make_shared<StreamingScriptedTransport>();
        streaming->pieces = { "I'm sorry, but I cannot ", "assist with that request because it ",
            "violates the usage policy of this service. ", "Please try again later." };
        streaming->streamedResult = unrelated;
        h.transport = streaming;
        h.streaming = streaming;
        h.transport->transcripts = { std::optional<std::string>(rawText) };
        auto deps = h.dependencies();
        if (socket) {
            deps.socketEnhance
                = [&](const std::string&, const AppCore::Mode&, const AppCore::RoutingSignals&,
                      const DictationCoordinator::DictationCoordinator::PieceHandler& onPiece, std::stop_token) {
                      for (const auto& piece : streaming->pieces) {
                          onPiece(piece);
                      }
                      return true;
                  };
        }
        auto coordinator = h.make(std::move(deps));
        Support::Log::Capture log;
        h.take(*coordinator);
        EXPECT_TRUE(h.typer->typed.empty()) << "not one character of the reply";
        EXPECT_EQ(h.typer->begins, 0);
        EXPECT_EQ(h.inserter->texts, std::vector<std::string> { rawText });
        EXPECT_EQ(coordinator->lastDictation(), rawText);
        EXPECT_TRUE(log.contains(socket ? "enhance_route=socket" : "enhance_route=edge"));
        EXPECT_TRUE(log.contains("enhanced=n"));
        // The user is told once, and offered the reply beside the words that went in.
        EXPECT_EQ(h.eventsStartingWith("kept:"), std::vector<std::string> { "kept:refusedCleanup:" + unrelated });
        ASSERT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(h.saved()[0].transcript, rawText);
        EXPECT_FALSE(h.saved()[0].rawTranscript.has_value());
        EXPECT_EQ(h.saved()[0].modeUsed, h.mode.name);
    }
}

TEST(DictationCoordinatorDelivery, ARefusedCleanUpOnAnyRouteKeepsTheSpokenWordsAndTheModeAndOffersTheReplyOnce)
{
    const std::string unrelated = "I'm sorry, but I cannot assist with that request because it violates the usage "
                                  "policy of this service. Please try again later.";
    const struct {
        const char* name;
        bool progressive;
        std::optional<std::string> reply;
        std::vector<std::string> kept;
        bool keepsMode;
    } cases[] = {
        { "blocking route, reply refused", false, unrelated, { "kept:refusedCleanup:" + unrelated }, true },
        { "blocking route, reply accepted", false, "Um, the invoice for Jürgen is attached. Thanks.", {}, true },
        // A clean-up that gave nothing was not refused: nothing to offer, and no mode shaped it.
        { "blocking route, no reply", false, std::nullopt, {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.gate = false;
        h.progressive = c.progressive;
        h.transport->transcripts = { std::optional<std::string>("um the invoice for jürgen is attached uh thanks") };
        h.transport->enhanced = c.reply;
        auto coordinator = h.make();
        h.take(*coordinator);
        EXPECT_EQ(h.eventsStartingWith("kept:"), c.kept);
        ASSERT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(h.saved()[0].modeUsed.has_value(), c.keepsMode);
        if (c.keepsMode) {
            EXPECT_EQ(h.saved()[0].modeUsed, h.mode.name);
        }
    }
}

TEST(DictationCoordinatorDelivery, WhenTheFocusMovesDuringTheHoldTheModeFollowsTheApplicationThatGetsTheText)
{
    Harness h;
    h.gate = false;
    h.transport->transcripts = { std::optional<std::string>(longTranscript) };
    auto deps = h.dependencies();
    const auto email = AppCore::BuiltinModes::email();
    deps.resolveMode = [&](const std::optional<std::string>& app) {
        h.events.push_back("resolve:" + app.value_or("none"));
        return app == "org.example.mail" ? email : h.mode;
    };
    h.inserter->outcome = DictationCore::InsertionOutcome::inserted("org.example.mail");
    auto coordinator = h.make(std::move(deps));
    Support::Log::Capture log;
    coordinator->press();
    h.settle();
    h.frontmost->bundleID = "org.example.mail";
    h.clock->advance(std::chrono::milliseconds(1500));
    coordinator->release();
    h.settle();
    EXPECT_EQ(h.eventsStartingWith("resolve:"),
        (std::vector<std::string> { "resolve:com.example.editor", "resolve:org.example.mail" }));
    EXPECT_TRUE(log.contains("dictation mode=" + email.name + " app=org.example.mail (the focus moved during the take)"));
    ASSERT_EQ(h.transport->enhanceRequests.size(), 1u);
    EXPECT_EQ(h.transport->lastSignals->mode, email.name);
    ASSERT_EQ(h.saved().size(), 1u);
    EXPECT_EQ(h.saved()[0].appTarget, "org.example.mail");
    EXPECT_EQ(h.saved()[0].modeUsed, email.name);

    // A take whose focus stayed asks for its mode once.
    Harness still;
    still.gate = false;
    auto stayed = still.make();
    still.take(*stayed);
    EXPECT_EQ(still.eventsStartingWith("resolve:"), std::vector<std::string> { "resolve:com.example.editor" });
}

namespace {

// The store as another program on the same database makes it: busy for the first `refusals`
// saves, then itself again.
class BusyStore final : public Store::RecordingStore {
public:
    explicit BusyStore(std::shared_ptr<Store::MemoryStore> inner, int refusals)
        : inner_(std::move(inner))
        , refusals_(refusals)
    {
    }
    void saveRecording(const AppCore::Recording& recording) override
    {
        ++attempts;
        if (refusals_-- > 0) {
            throw Store::StoreError::sql("database is locked");
        }
        inner_->saveRecording(recording);
    }
    std::vector<AppCore::Recording> allRecordings() override { return inner_->allRecordings(); }
    std::optional<AppCore::Recording> recording(const std::string& id) override { return inner_->recording(id); }
    std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind kind) override
    {
        return inner_->latestRecording(kind);
    }
    std::vector<AppCore::Recording> searchRecordings(const std::string& query) override
    {
        return inner_->searchRecordings(query);
    }
    std::vector<AppCore::Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        return inner_->recordingPage(request);
    }
    void deleteRecording(const std::string& id) override { inner_->deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return inner_->noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt) override
    {
        return inner_->createNoteFolder(id, name, createdAt);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override
    {
        inner_->renameNoteFolder(id, name);
    }
    void deleteNoteFolder(const std::string& id) override { inner_->deleteNoteFolder(id); }
    void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) override
    {
        inner_->moveRecording(recordingID, folderID);
    }

    int attempts = 0;

private:
    std::shared_ptr<Store::MemoryStore> inner_;
    int refusals_;
};

} // namespace

TEST(DictationCoordinatorDelivery, ATakeIsSavedOnceABusyStoreLetsGoOfTheDatabase)
{
    struct Case {
        int refusals;
        std::size_t saved;
        int attempts;
        std::vector<Support::Clock::Duration> pauses;
    };
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    const std::vector<Support::Clock::Duration> allPauses { milliseconds(500), seconds(1), seconds(2), seconds(4) };
    const Case cases[] = {
        { 0, 1, 1, {} },
        { 1, 1, 2, { milliseconds(500) } },
        { 4, 1, 5, allPauses },
        // Busy for longer than the pauses add up to: given up after the last one.
        { 5, 0, 5, allPauses },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusals);
        Harness h;
        h.settle();
        auto busy = std::make_shared<BusyStore>(h.store, c.refusals);
        auto deps = h.dependencies();
        deps.recordings = busy;
        deps.settleDelaySeconds = 0;
        // No take folder: the text's save is the take's only one (no record of its audio first).
        deps.takeAudio = nullptr;
        auto coordinator = h.make(std::move(deps));
        ASSERT_TRUE(h.take(*coordinator));
        EXPECT_TRUE(h.hasEvent("inserted:Hello from the batch."));
        EXPECT_EQ(h.saved().size(), c.saved);
        EXPECT_EQ(busy->attempts, c.attempts);
        EXPECT_EQ(h.sleeper->durations, c.pauses);
    }
}

TEST(DictationCoordinatorDelivery, ATakeIntoAPrivateFieldIsTypedAndLeavesNothingBehind)
{
    const std::string secret = "correct horse battery staple";
    using DictationCoordinator::FieldPrivacy;
    const struct {
        const char* name;
        FieldPrivacy field;
        std::optional<std::string> transcript;
        DictationCore::InsertionOutcome outcome;
        std::vector<std::string> offered;
        // Said so, in place of a panel that would show the words.
        bool dropped = false;
    } cases[] = {
        { "delivered", FieldPrivacy::password, secret, DictationCore::InsertionOutcome::inserted("com.example.editor"),
            {} },
        { "upload failed", FieldPrivacy::password, std::nullopt,
            DictationCore::InsertionOutcome::inserted("com.example.editor"), {} },
        // The notepad would keep it in the library: the panel holds it instead.
        { "no field", FieldPrivacy::password, secret, DictationCore::InsertionOutcome::routedToNotepad(),
            { "recovery:" + secret } },
        // A field that could not be known may be a password field: typed, it leaves nothing; not
        // typed, no panel shows it either.
        { "unknown field, typed", FieldPrivacy::unknown, secret,
            DictationCore::InsertionOutcome::inserted("com.example.browser"), {} },
        { "unknown field, nothing typed", FieldPrivacy::unknown, secret, DictationCore::InsertionOutcome::pasteFailed(),
            {}, true },
        { "unknown field, no field", FieldPrivacy::unknown, secret, DictationCore::InsertionOutcome::routedToNotepad(),
            {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.privateTarget = c.field;
        h.mode.weight = AppCore::ModeWeight::raw;
        h.transport->transcripts = { c.transcript };
        h.inserter->outcome = c.outcome;
        auto coordinator = h.make();
        Support::Log::Capture log;
        EXPECT_TRUE(h.take(*coordinator));
        coordinator->keepUnfinishedTakes();
        h.settle();

        EXPECT_TRUE(h.saved().empty());
        EXPECT_TRUE(h.takeAudio->keptIDs().empty());
        EXPECT_EQ(coordinator->lastDictation(), std::nullopt);
        // The field gets its keys; nothing reads it back afterwards.
        EXPECT_EQ(h.inserter->texts, c.transcript ? std::vector<std::string> { secret } : std::vector<std::string> {});
        EXPECT_TRUE(h.eventsStartingWith("inserted:").empty());
        EXPECT_TRUE(h.eventsStartingWith("notepad:").empty());
        EXPECT_EQ(h.eventsStartingWith("recovery:"), c.offered);
        EXPECT_TRUE(h.eventsStartingWith("kept:").empty());
        EXPECT_EQ(h.eventsStartingWith("unknownFieldDropped").size(), c.dropped ? 1u : 0u);
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.find("horse"), std::string::npos) << line;
        }
        for (const auto& line : h.diagnostics->lines()) {
            EXPECT_EQ(line.find("horse"), std::string::npos) << line;
        }
        if (!c.transcript) {
            EXPECT_EQ(h.eventsStartingWith("failed:"), std::vector<std::string> { "failed:unreachable:none" });
        }
    }
}

TEST(DictationCoordinatorDelivery, ATakeWhoseFieldTurnsOutToBeAPasswordFieldLeavesNothingBehind)
{
    // The application may still name the field it left when the key goes down: the press then
    // answers "ordinary", the take's audio and pending record go in at release, and only the
    // insertion (or the typing session) sees the password field.
    using DictationCoordinator::FieldPrivacy;
    using DictationCore::InsertionOutcome;
    enum class Route { whole, streamed };
    const auto atPassword = [](InsertionOutcome outcome) {
        outcome.privateField = true;
        return outcome;
    };
    const struct {
        const char* name;
        FieldPrivacy atPress;
        bool passwordAtInsert;
        Route route;
        InsertionOutcome outcome;
        // The streamed route: typing fails from this call on (0: never).
        int typingFailsFrom;
        bool stoppedNotice;
    } cases[] = {
        { "ordinary, then ordinary", FieldPrivacy::ordinary, false, Route::whole,
            InsertionOutcome::inserted("com.example.browser"), 0, false },
        { "ordinary, then a password typed whole", FieldPrivacy::ordinary, true, Route::whole,
            atPassword(InsertionOutcome::inserted("com.example.browser")), 0, false },
        { "ordinary, then a password left part-way", FieldPrivacy::ordinary, true, Route::whole,
            atPassword(InsertionOutcome::stoppedByFocusMove()), 0, true },
        { "ordinary, then a password that refused a character", FieldPrivacy::ordinary, true, Route::whole,
            atPassword(InsertionOutcome::stoppedBefore("\U0001F680")), 0, true },
        { "ordinary, then a password too long for keys", FieldPrivacy::ordinary, true, Route::whole,
            atPassword(InsertionOutcome::pasteFailed()), 0, true },
        { "password, then ordinary", FieldPrivacy::password, false, Route::whole,
            InsertionOutcome::inserted("com.example.browser"), 0, false },
        { "password, then a password", FieldPrivacy::password, true, Route::whole,
            atPassword(InsertionOutcome::inserted("com.example.browser")), 0, false },
        { "unknown, then ordinary", FieldPrivacy::unknown, false, Route::whole,
            InsertionOutcome::inserted("com.example.browser"), 0, false },
        { "unknown, then a password", FieldPrivacy::unknown, true, Route::whole,
            atPassword(InsertionOutcome::inserted("com.example.browser")), 0, false },
        { "streamed: ordinary, then ordinary", FieldPrivacy::ordinary, false, Route::streamed, {}, 0, false },
        { "streamed: ordinary, then a password typed whole", FieldPrivacy::ordinary, true, Route::streamed, {}, 0,
            false },
        { "streamed: ordinary, then a password left part-way", FieldPrivacy::ordinary, true, Route::streamed, {}, 2,
            true },
        { "streamed: password, then a password", FieldPrivacy::password, true, Route::streamed, {}, 0, false },
        { "streamed: unknown, then ordinary", FieldPrivacy::unknown, false, Route::streamed, {}, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Long enough for the streamed route to ask the model (a short take is tidied locally).
        const std::string secret = c.route == Route::whole
            ? "correct horse battery staple"
            : "correct horse battery staple and seven purple lemons on the windowsill";
        Harness h;
        h.privateTarget = c.atPress;
        h.transport->transcripts = { std::optional<std::string>(secret) };
        if (c.route == Route::whole) {
            h.mode.weight = AppCore::ModeWeight::raw;
            h.inserter->outcome = c.outcome;
        } else {
            const auto typer = h.streamsInto(
                secret, { "correct horse battery ", "staple and seven purple ", "lemons on the windowsill" }, secret);
            typer->passwordField = c.passwordAtInsert;
            typer->failFromCall = c.typingFailsFrom;
        }
        // What the take had left behind when its field was reached.
        std::size_t keptAtInsert = 0;
        std::size_t savedAtInsert = 0;
        const auto atInsert = [&] {
            keptAtInsert = h.takeAudio->keptIDs().size();
            savedAtInsert = h.saved().size();
        };
        h.inserter->duringInsert = atInsert;
        if (h.typer) {
            h.typer->whileTyping = atInsert;
        }
        auto coordinator = h.make();
        Support::Log::Capture log;
        EXPECT_TRUE(h.take(*coordinator));
        h.settle();

        const bool ordinary = c.atPress == FieldPrivacy::ordinary && !c.passwordAtInsert;
        if (c.atPress == FieldPrivacy::ordinary) {
            // The race itself: an ordinary take's audio and record were in before the field was.
            EXPECT_EQ(keptAtInsert, 1u);
            EXPECT_EQ(savedAtInsert, 1u);
        }
        EXPECT_EQ(h.saved().size(), ordinary ? 1u : 0u);
        EXPECT_TRUE(h.takeAudio->keptIDs().empty());
        EXPECT_EQ(coordinator->lastDictation(), ordinary ? std::optional<std::string>(secret) : std::nullopt);
        EXPECT_EQ(h.eventsStartingWith("inserted:").size(), ordinary ? 1u : 0u);
        for (const char* shown : { "kept:", "recovery:", "notepad:", "untypable:", "unknownFieldDropped" }) {
            EXPECT_TRUE(h.eventsStartingWith(shown).empty()) << shown;
        }
        EXPECT_EQ(h.eventsStartingWith("passwordTakeStopped").size(), c.stoppedNotice ? 1u : 0u);
        EXPECT_EQ(log.contains("Corvelle dictation private after all"),
            c.atPress == FieldPrivacy::ordinary && c.passwordAtInsert);
        if (!ordinary) {
            for (const auto& line : log.lines()) {
                EXPECT_EQ(line.find("horse"), std::string::npos) << line;
            }
            for (const auto& line : h.diagnostics->lines()) {
                EXPECT_EQ(line.find("horse"), std::string::npos) << line;
            }
        }
    }
}

TEST(DictationCoordinatorDelivery, TheRecordSaysWhichApplicationTheTextLandedIn)
{
    const struct {
        const char* name;
        DictationCore::InsertionOutcome outcome;
        std::optional<std::string> recorded;
    } cases[] = {
        { "the one in front at the press", DictationCore::InsertionOutcome::inserted("com.example.editor"),
            "com.example.editor" },
        { "another one", DictationCore::InsertionOutcome::inserted("org.example.terminal"), "org.example.terminal" },
        { "typed into another one", DictationCore::InsertionOutcome::typedUnconfirmed("org.example.terminal"),
            "org.example.terminal" },
        { "an unnamed one", DictationCore::InsertionOutcome::inserted(std::nullopt), "com.example.editor" },
        { "none: the notepad", DictationCore::InsertionOutcome::routedToNotepad(), "com.example.editor" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.mode.weight = AppCore::ModeWeight::raw;
        h.transport->transcripts = { std::optional<std::string>("landed somewhere") };
        h.inserter->outcome = c.outcome;
        auto coordinator = h.make();
        h.take(*coordinator);
        ASSERT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(h.saved()[0].appTarget, c.recorded);
    }
}
