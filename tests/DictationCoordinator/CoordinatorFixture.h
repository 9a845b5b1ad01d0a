#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppCore/BuiltinModes.h"
#include "AppCore/CharacterState.h"
#include "CaptureKit/AudioCapturing.h"
#include "CaptureKit/MockAudioCapture.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCore/DiagnosticLog.h"
#include "DictationCore/IncrementalTextTyping.h"
#include "DictationCore/MockTextInserter.h"
#include "DictationCore/TextInserting.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "Store/MemoryStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Http.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/Sleeper.h"
#include "TestSupport/ScratchFolder.h"
#include "VoiceClient/MockStreamingTranscriber.h"
#include "VoiceClient/MockTransport.h"
#include "VoiceClient/VoiceTransport.h"
#include "VoiceClient/VoiceTransportError.h"

namespace CoordinatorTesting {

// Spawned work waits until the test runs it, so every interleaving is chosen by the test.
class ManualExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override;
    bool runNext();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<Work> queue_;
};

struct RecordingSleeper final : Support::Sleeper {
    bool sleep(Support::Clock::Duration duration, std::stop_token) override;
    std::vector<Support::Clock::Duration> durations;
    std::mutex mutex;
};

struct RecordingDiagnostics final : DictationCore::DiagnosticLog {
    void log(std::string event, Fields fields) override;
    // "event k=v k=v" lines, in order.
    std::vector<std::string> lines() const;
    mutable std::mutex mutex;
    std::vector<std::string> entries;
};

// A PCM16 WAV image of `seconds` at 16 kHz with every sample at `amplitude`.
CaptureKit::Bytes wavOf(double seconds, std::int16_t amplitude, std::uint32_t rate = 16000);

// A source with a scripted take: `start` emits `chunks`, `stop` hands back `audio`.
class ScriptedCapture : public CaptureKit::AudioCapturing {
public:
    CaptureKit::CaptureMode mode() const override;
    double bytesPerSecond() const override { return byteRate; }
    void start(ChunkHandler onChunk) override;
    CaptureKit::CaptureResult stop() override;
    std::string captureDiag() const override { return "frames=10 rate=16000"; }

    double byteRate = 32000;
    std::vector<CaptureKit::AudioChunk> chunks;
    CaptureKit::Bytes audio = wavOf(1.0, 2000);
    bool startFails = false;
    int starts = 0;
    int stops = 0;
    ChunkHandler handler;
};

// The microphone's form: the start is awaited off the UI thread.
class AsyncScriptedCapture final : public ScriptedCapture, public CaptureKit::AsyncStartCapturing {
public:
    void startAsync(ChunkHandler onChunk) override { start(std::move(onChunk)); }
};

class ScriptedStreamer final : public VoiceClient::StreamingTranscribing {
public:
    void setOnInterim(InterimHandler handler) override { onInterim = std::move(handler); }
    void begin(const AppCore::RoutingSignals& signals, double sampleRate) override;
    void feed(std::span<const std::uint8_t> pcm16) override;
    // The scripted text, or a VoiceTransportError when there is none.
    std::string finish(std::stop_token) override;
    void cancel() override { ++cancels; }

    std::optional<std::string> finalText = "hello from the stream";
    InterimHandler onInterim;
    std::vector<double> beginRates;
    std::optional<AppCore::RoutingSignals> lastSignals;
    std::size_t fedBytes = 0;
    int finishes = 0;
    int cancels = 0;
};

// Transcribes with scripted answers in turn (none = a VoiceTransportError) and enhances with a
// scripted answer; records what it was sent.
class ScriptedTransport : public VoiceClient::VoiceTransport {
public:
    VoiceClient::TranscriptionResult transcribe(
        std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token) override;
    VoiceClient::EnhancementResult enhance(
        const std::string& text, const AppCore::Mode& mode, const AppCore::RoutingSignals&, std::stop_token) override;
    std::string title(const std::string&, std::stop_token) override { return {}; }
    std::string summarize(const std::string&, std::stop_token) override { return {}; }
    std::string summarize(
        const std::string&, const AppCore::RoutingSignals&, const std::optional<std::string>&, std::stop_token) override
    {
        return {};
    }
    std::string polish(const std::string&, std::stop_token) override { return {}; }
    std::string enhanceNotes(const std::string&, const AppCore::RoutingSignals&, std::stop_token) override
    {
        return {};
    }

    std::deque<std::optional<std::string>> transcripts { std::optional<std::string>("hello from the batch") };
    // What an upload without a scripted answer throws.
    VoiceClient::VoiceTransportError uploadError = VoiceClient::VoiceTransportError::network(
        "Could not connect to the server.", Support::HttpErrorCode::cannotConnectToHost);
    std::optional<std::string> enhanced = "Hello from the batch.";
    // Run inside the calls (a test moves its clock there).
    std::function<void()> duringTranscribe;
    std::function<void()> duringEnhance;
    std::vector<std::uint32_t> uploadRates;
    std::vector<std::string> enhanceRequests;
    std::optional<AppCore::RoutingSignals> lastSignals;
};

// Also streams its enhancement: `pieces` in order, then `streamedResult` (none = throw after the
// pieces).
class StreamingScriptedTransport final : public ScriptedTransport, public VoiceClient::StreamingEnhancing {
public:
    std::string enhanceStreaming(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, const DeltaHandler& onDelta, std::stop_token stop) override;

    std::vector<std::string> pieces;
    std::optional<std::string> streamedResult;
    int streams = 0;
};

class RecordingInserter final : public DictationCore::TextInserting {
public:
    using TextInserting::insert;
    DictationCore::InsertionOutcome insert(std::string_view text, std::function<void()> onLateFailure) override;

    DictationCore::InsertionOutcome outcome = DictationCore::InsertionOutcome::inserted("com.example.editor");
    bool lateFailure = false;
    std::function<void()> duringInsert;
    std::vector<std::string> texts;
};

class RecordingTyper final : public DictationCore::IncrementalTextTyping {
public:
    bool beginSession(const std::optional<std::string>& expectedBundleID) override;
    bool typeText(std::string_view text) override;
    void endSession() override { ++ends; }
    bool typesLineBreaks() override { return !terminal; }
    bool sessionFieldIsPrivate() override { return passwordField && begins > ends; }
    DictationCore::TypingStop lastStop() override { return stop; }
    std::optional<std::string> missingCharacter() override { return missing; }

    bool accepts = true;
    // typeText fails from this call on (1-based); 0 = never.
    int failFromCall = 0;
    // A terminal: takes no line break (and fails text that holds one).
    bool terminal = false;
    // The session's element is a password field.
    bool passwordField = false;
    // What a failed typeText gives as its reason.
    DictationCore::TypingStop stop;
    // What the field, read back after the keys, lacks.
    std::optional<std::string> missing;
    int calls = 0;
    int begins = 0;
    int ends = 0;
    std::vector<std::string> typed;
    std::optional<std::string> expected;
    // Runs inside typeText, before it answers.
    std::function<void()> whileTyping;
};

// One coordinator on fakes; every blocking step waits on the manual executor.
struct Harness {
    Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<RecordingDiagnostics> diagnostics = std::make_shared<RecordingDiagnostics>();
    std::shared_ptr<ScriptedCapture> capture = std::make_shared<ScriptedCapture>();
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    // The faces the capture and transport offer beyond their contracts, handed in as the
    // application hands in its microphone's and live transport's.
    std::shared_ptr<CaptureKit::AsyncStartCapturing> asyncCapture;
    std::shared_ptr<VoiceClient::StreamingEnhancing> streaming;
    std::shared_ptr<RecordingInserter> inserter = std::make_shared<RecordingInserter>();
    std::shared_ptr<AppCore::RecordingCharacterRenderer> renderer
        = std::make_shared<AppCore::RecordingCharacterRenderer>();
    std::shared_ptr<DictationCore::MockFrontmostProvider> frontmost
        = std::make_shared<DictationCore::MockFrontmostProvider>("com.example.editor");
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    // A scratch folder of this harness, removed with it; the kept audio goes to "audio" in it.
    TestSupport::ScratchFolder scratchFolder { "coordinator" };
    std::filesystem::path scratch = scratchFolder.path();
    std::shared_ptr<DictationCoordinator::TakeAudioFolder> takeAudio;
    std::shared_ptr<ScriptedStreamer> streamer;
    std::shared_ptr<RecordingTyper> typer;
    AppCore::Mode mode = AppCore::BuiltinModes::cleanup();
    bool gate = true;
    bool progressive = true;
    // What the privacy probe answers at each press; none: no probe.
    std::optional<DictationCoordinator::FieldPrivacy> privateTarget;

    // Callbacks, in order: "activeMode:<name>", "inserted:<text>", "kept:<why>:<text>",
    // "failed:<cause>:<recording id or none>", "saveFailed:<text>", ...
    std::vector<std::string> events;
    std::vector<std::tuple<std::int64_t, std::string, std::string>> samples;

    // The take is heard as `transcript`, and its clean-up streams `pieces` (the whole answer
    // `streamed`) into a recording typer, which it returns: the gate is off, so the model is asked.
    std::shared_ptr<RecordingTyper> streamsInto(
        const std::string& transcript, std::vector<std::string> pieces, const std::string& streamed);

    DictationCoordinator::DictationCoordinator::Dependencies dependencies();
    std::shared_ptr<DictationCoordinator::DictationCoordinator> make();
    std::shared_ptr<DictationCoordinator::DictationCoordinator> make(
        DictationCoordinator::DictationCoordinator::Dependencies deps);

    // Runs main-queue work and spawned work until neither is left.
    void settle();
    // A whole take: press, (time held), release, settle. Returns whether `done` was called.
    bool take(DictationCoordinator::DictationCoordinator& coordinator, double heldSeconds = 1.5);
    std::vector<AppCore::Activity> activities() const;
    std::vector<AppCore::Recording> saved();
    bool hasEvent(const std::string& event) const;
    // Events that begin with `prefix`, in order.
    std::vector<std::string> eventsStartingWith(const std::string& prefix) const;
};

} // namespace CoordinatorTesting
