#include "CoordinatorFixture.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

#include "CaptureKit/WAV.h"
#include "VoiceClient/VoiceTransportError.h"

namespace CoordinatorTesting {

Support::TaskHandle ManualExecutor::spawn(Work work)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    return {};
}

bool ManualExecutor::runNext()
{
    Work work;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            return false;
        }
        work = std::move(queue_.front());
        queue_.pop_front();
    }
    work(std::stop_token());
    return true;
}

std::size_t ManualExecutor::pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool RecordingSleeper::sleep(Support::Clock::Duration duration, std::stop_token)
{
    std::lock_guard lock(mutex);
    durations.push_back(duration);
    return true;
}

void RecordingDiagnostics::log(std::string event, Fields fields)
{
    std::string line = event;
    for (const auto& [key, value] : fields) {
        line += " " + key + "=" + value;
    }
    std::lock_guard lock(mutex);
    entries.push_back(std::move(line));
}

std::vector<std::string> RecordingDiagnostics::lines() const
{
    std::lock_guard lock(mutex);
    return entries;
}

CaptureKit::Bytes wavOf(double seconds, std::int16_t amplitude, std::uint32_t rate)
{
    CaptureKit::Bytes pcm;
    const auto samples = static_cast<std::size_t>(seconds * rate);
    pcm.reserve(samples * 2);
    const auto u = static_cast<std::uint16_t>(amplitude);
    for (std::size_t i = 0; i < samples; ++i) {
        pcm.push_back(static_cast<std::uint8_t>(u & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return CaptureKit::WAV::wrap(pcm, rate);
}

CaptureKit::CaptureMode ScriptedCapture::mode() const
{
    return CaptureKit::CaptureMode::dictation;
}

void ScriptedCapture::start(ChunkHandler onChunk)
{
    ++starts;
    if (startFails) {
        throw std::runtime_error("no input device");
    }
    handler = onChunk;
    for (const auto& chunk : chunks) {
        onChunk(chunk);
    }
}

CaptureKit::CaptureResult ScriptedCapture::stop()
{
    ++stops;
    return { audio, 0.8 };
}

void ScriptedStreamer::begin(const AppCore::RoutingSignals& signals, double sampleRate)
{
    beginRates.push_back(sampleRate);
    lastSignals = signals;
}

void ScriptedStreamer::feed(std::span<const std::uint8_t> pcm16)
{
    fedBytes += pcm16.size();
}

std::string ScriptedStreamer::finish(std::stop_token)
{
    ++finishes;
    if (!finalText) {
        throw VoiceClient::VoiceTransportError::network("stream lost");
    }
    return *finalText;
}

VoiceClient::TranscriptionResult ScriptedTransport::transcribe(
    std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token)
{
    const auto contents = CaptureKit::WAV::read(audio);
    uploadRates.push_back(contents ? contents->sampleRate : 0);
    if (duringTranscribe) {
        duringTranscribe();
    }
    lastSignals = signals;
    std::optional<std::string> answer;
    if (!transcripts.empty()) {
        answer = transcripts.front();
        transcripts.pop_front();
    }
    if (!answer) {
        throw uploadError;
    }
    return { *answer, "test-model", 1.0, 0 };
}

VoiceClient::EnhancementResult ScriptedTransport::enhance(
    const std::string& text, const AppCore::Mode&, const AppCore::RoutingSignals&, std::stop_token)
{
    enhanceRequests.push_back(text);
    if (duringEnhance) {
        duringEnhance();
    }
    if (!enhanced) {
        throw VoiceClient::VoiceTransportError::network("model down");
    }
    return { *enhanced, "test-model" };
}

std::string StreamingScriptedTransport::enhanceStreaming(const std::string&, const AppCore::Mode&,
    const AppCore::RoutingSignals&, const DeltaHandler& onDelta, std::stop_token)
{
    ++streams;
    for (const auto& piece : pieces) {
        onDelta(piece);
    }
    if (!streamedResult) {
        throw VoiceClient::VoiceTransportError::network("stream cut");
    }
    return *streamedResult;
}

DictationCore::InsertionOutcome RecordingInserter::insert(std::string_view text, std::function<void()> onLateFailure)
{
    texts.emplace_back(text);
    if (duringInsert) {
        duringInsert();
    }
    if (lateFailure && onLateFailure) {
        onLateFailure();
    }
    return outcome;
}

bool RecordingTyper::beginSession(const std::optional<std::string>& expectedBundleID)
{
    ++begins;
    expected = expectedBundleID;
    return accepts;
}

bool RecordingTyper::typeText(std::string_view text)
{
    ++calls;
    if (whileTyping) {
        whileTyping();
    }
    if ((failFromCall > 0 && calls >= failFromCall) || (terminal && text.find('\n') != std::string_view::npos)) {
        return false;
    }
    typed.emplace_back(text);
    return true;
}

Harness::Harness()
{
    clock->advance(std::chrono::seconds(100));
    takeAudio = std::make_shared<DictationCoordinator::TakeAudioFolder>(scratch / "audio");
}

std::string toString(DictationCoordinator::DictationCoordinator::KeptText why)
{
    return std::string(DictationCoordinator::DictationCoordinator::keptTextName(why));
}

DictationCoordinator::DictationCoordinator::Dependencies Harness::dependencies()
{
    DictationCoordinator::DictationCoordinator::Dependencies d;
    d.capture = capture;
    d.asyncCapture = asyncCapture;
    d.transport = transport;
    d.transportOffers.streaming = streaming;
    d.inserter = inserter;
    d.renderer = renderer;
    d.frontmost = frontmost;
    d.resolveMode = [this](const std::optional<std::string>& app) {
        events.push_back("resolve:" + app.value_or("none"));
        return mode;
    };
    d.recordings = store;
    d.dictionary = store;
    d.onActiveMode
        = [this](const std::optional<AppCore::Mode>& m) { events.push_back("activeMode:" + (m ? m->name : "none")); };
    d.onNotepadText = [this](const std::string& t) { events.push_back("notepad:" + t); };
    d.onPasteRecovery = [this](const std::string& t) { events.push_back("recovery:" + t); };
    d.onInserted = [this](const std::string& t) { events.push_back("inserted:" + t); };
    d.streamer = streamer;
    d.onPartial = [this](const std::string& t) { events.push_back("partial:" + t); };
    d.incrementalTyper = typer;
    d.progressiveEnabled = [this] { return progressive; };
    d.settleDelaySeconds = 0.9;
    d.needsYouRecoverySeconds = 2.2;
    d.minUtteranceSeconds = 0.3;
    d.languageHint = [] { return std::optional<std::string>("en"); };
    d.onDeafTake = [this] { events.push_back("deaf"); };
    d.deafTakeEnergyFloor = 60.0;
    d.onEmptyTake = [this] { events.push_back("empty"); };
    d.onCaptureFailure = [this](const std::string& t) { events.push_back("captureFailure:" + t); };
    d.enhanceGateEnabled = [this] { return gate; };
    d.streamReadyMs = [] { return std::int64_t(42); };
    d.onLatencySample = [this](std::int64_t ms, const std::string& kind, const std::string& route) {
        samples.emplace_back(ms, kind, route);
    };
    d.mainQueue = mainQueue;
    d.executor = executor;
    d.clock = clock;
    d.sleeper = sleeper;
    d.diagnostics = diagnostics;
    d.takeAudio = takeAudio;
    d.onTranscriptionFailure = [this](const DictationCoordinator::DictationCoordinator::FailedTake& failure) {
        events.push_back("failed:" + std::string(DictationCoordinator::toString(failure.cause)) + ":"
            + failure.recordingID.value_or("none"));
    };
    d.onKeptText = [this](const std::string& text, DictationCoordinator::DictationCoordinator::KeptText why) {
        events.push_back("kept:" + toString(why) + ":" + text);
    };
    d.onSaveFailed = [this](const std::string& text) { events.push_back("saveFailed:" + text); };
    d.onUntypableCharacter = [this](const std::string& text, const std::string& character) {
        events.push_back("untypable:" + character + ":" + text);
    };
    d.onUnknownFieldDropped = [this] { events.push_back("unknownFieldDropped"); };
    d.onPasswordTakeStopped = [this] { events.push_back("passwordTakeStopped"); };
    if (privateTarget) {
        d.targetPrivacy = [answer = *privateTarget] { return answer; };
    }
    return d;
}

std::shared_ptr<RecordingTyper> Harness::streamsInto(
    const std::string& transcript, std::vector<std::string> pieces, const std::string& streamed)
{
    gate = false;
    typer = std::make_shared<RecordingTyper>();
    auto scripted = std::make_shared<StreamingScriptedTransport>();
    scripted->pieces = std::move(pieces);
    scripted->streamedResult = streamed;
    scripted->transcripts = { std::optional<std::string>(transcript) };
    transport = scripted;
    streaming = scripted;
    return typer;
}

std::shared_ptr<DictationCoordinator::DictationCoordinator> Harness::make()
{
    return make(dependencies());
}

std::shared_ptr<DictationCoordinator::DictationCoordinator> Harness::make(
    DictationCoordinator::DictationCoordinator::Dependencies deps)
{
    return DictationCoordinator::DictationCoordinator::create(std::move(deps));
}

void Harness::settle()
{
    for (;;) {
        mainQueue->drain();
        if (!executor->runNext()) {
            if (mainQueue->pendingCount() == 0) {
                return;
            }
        }
    }
}

bool Harness::take(DictationCoordinator::DictationCoordinator& coordinator, double heldSeconds)
{
    coordinator.press();
    settle();
    clock->advance(std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(heldSeconds)));
    bool done = false;
    coordinator.release([&] { done = true; });
    settle();
    return done;
}

std::vector<AppCore::Activity> Harness::activities() const
{
    std::vector<AppCore::Activity> result;
    for (const auto& state : renderer->states) {
        if (result.empty() || result.back() != state.activity) {
            result.push_back(state.activity);
        }
    }
    return result;
}

std::vector<AppCore::Recording> Harness::saved()
{
    return store->allRecordings();
}

std::vector<std::string> Harness::eventsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
        [&](const std::string& event) { return event.rfind(prefix, 0) == 0; });
    return found;
}

bool Harness::hasEvent(const std::string& event) const
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

} // namespace CoordinatorTesting
