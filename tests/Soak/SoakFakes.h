#pragma once

// The outside world of a dictation take, with faults on order: each take of the soak carries a
// plan, and every fake finds the plan of the take it serves by the take's application
// identifier ("com.soak.app<N>") or by the marker in its words ("zq<N>").

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CaptureKit/AudioCapturing.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCore/IncrementalTextTyping.h"
#include "DictationCore/TextInserting.h"
#include "Support/Sleeper.h"
#include "VoiceClient/StreamingTranscribing.h"
#include "VoiceClient/VoiceTransport.h"

namespace Soak {

enum class Fault {
    none,
    uploadError, // the batch upload fails with one of the transport's codes
    enhanceError, // the blocking enhancement fails with one of the transport's codes
    streamDropped, // the realtime socket drops before the final text; batch takes over
    streamDroppedThenUploadError,
    streamEmpty, // the stream heard nothing in a voiced take; one batch retry
    streamStall, // the stream's final text does not come within its deadline
    uploadStall, // the upload times out
    enhanceStall, // the blocking enhancement times out
    socketDropped, // the socket enhancement drops part-way
    socketStall, // the socket enhancement stops answering part-way and times out
    edgeDropped, // the streamed enhancement drops part-way
    edgeStall, // the streamed enhancement stalls part-way and times out
    inserterPasteFailed, // the paste did not land
    inserterNotepad, // no text field
    inserterUnconfirmed, // typed into a window that cannot confirm it
    inserterLateFailure, // the paste is found not to have landed after insert returned
    focusMovesWhileTyping, // progressive typing loses the focus part-way
    focusMovesBeforeTyping, // the typer cannot open a session on the field
    focusMovesMidTake, // the frontmost application changes between press and release
    pressDuringDelivery, // the next press comes while the insert is under way
    pressDuringTyping, // the next press comes while the enhancement is being typed
    pressDuringTranscription, // the next press comes while the upload is under way
    micLost, // the microphone cannot start
    micLostMidTake, // the microphone vanished right after the start: no audio
    storeBusy, // another connection holds the database's write lock for a while
    storeBusyPastTimeout, // ... for longer than the store's busy timeout
    emptyTranscript, // the service heard no words
    crashAfterRelease, // the process ends the moment the release returns, before anything is saved
    shortTap, // the key was only tapped
};

inline constexpr int faultCount = static_cast<int>(Fault::shortTap) + 1;

std::string_view toString(Fault fault);

// Whether the take of this fault ends empty by the coordinator's rules (no record expected).
bool emptyByRules(Fault fault);
// Whether the fault presses the next take while this one is under way.
bool pressesDuringTake(Fault fault);

// Every error the transport can throw: each HttpErrorCode, statuses and the other kinds.
std::vector<std::string> transportErrorNames();
[[noreturn]] void throwTransportError(int index);

struct Plan {
    int take = 0;
    Fault fault = Fault::none;
    int errorIndex = 0;
    bool progressive = true;
    bool socket = true;
    bool gate = true;
    bool rawMode = false;
    bool fillerWords = true;
};

std::string appOf(int take);
std::optional<int> takeOfApp(const std::optional<std::string>& app);
// The take whose marker the text carries.
std::optional<int> takeOfText(std::string_view text);
std::string spokenText(const Plan& plan);
std::string enhancedText(const Plan& plan);
std::vector<std::string> enhancedPieces(const Plan& plan);

// A latch the soak opens: a fake waits on it at its blocking point, after saying it got there.
class Gate {
public:
    void arrive();
    bool arrived() const;
    void open();
    // Waits until opened.
    void wait();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

// What the fakes saw and the plans they serve.
class World {
public:
    void add(const Plan& plan);
    Plan plan(int take) const;
    std::optional<Plan> planOf(const std::optional<std::string>& app) const;
    std::optional<Plan> planOfText(std::string_view text) const;
    Gate& gate(int take);

    void note(int take, const std::string& what);
    std::vector<std::string> notes(int take) const;
    void noteUnattributed(const std::string& what);
    std::vector<std::string> unattributed() const;
    void noteFailedRecording(const std::optional<std::string>& id);
    bool failureReported(const std::string& id) const;

private:
    mutable std::mutex mutex_;
    std::map<int, Plan> plans_;
    std::map<int, std::unique_ptr<Gate>> gates_;
    std::map<int, std::vector<std::string>> notes_;
    std::vector<std::string> unattributed_;
    std::set<std::string> failedRecordings_;
    int failuresWithoutRecord_ = 0;
};

// Sleeps take no real time: the coordinator's settle and recovery pauses and the fakes' stalls
// add up as time the soak can bound, and a stop request still cuts a sleep short.
class InstantSleeper final : public Support::Sleeper {
public:
    bool sleep(Support::Clock::Duration duration, std::stop_token stop) override;
    Support::Clock::Duration slept() const { return Support::Clock::Duration(slept_.load()); }

private:
    std::atomic<std::int64_t> slept_ { 0 };
};

class SoakCapture final : public CaptureKit::AudioCapturing, public CaptureKit::AsyncStartCapturing {
public:
    explicit SoakCapture(World& world);
    CaptureKit::CaptureMode mode() const override;
    double bytesPerSecond() const override { return 32000; }
    void start(ChunkHandler onChunk) override;
    void startAsync(ChunkHandler onChunk) override { start(std::move(onChunk)); }
    CaptureKit::CaptureResult stop() override;
    std::string captureDiag() const override { return "frames=0 rate=16000"; }

    // The take the next press is for; set on the UI thread before `press`.
    std::atomic<int> pressing { 0 };
    // The last take whose start has come to an end (started or failed).
    std::atomic<int> startSettled { 0 };

private:
    World& world_;
    std::mutex mutex_;
    int started_ = 0;
};

// The realtime transcriber's order of operations: begin, feed and cancel apply to the take begun
// last, and `finish` resolves the take current when it is called.
class SoakStreamer final : public VoiceClient::StreamingTranscribing {
public:
    SoakStreamer(World& world, std::shared_ptr<Support::Sleeper> sleeper);
    void setOnInterim(InterimHandler) override { }
    void begin(const AppCore::RoutingSignals& signals, double sampleRate) override;
    void feed(std::span<const std::uint8_t>) override { }
    std::string finish(std::stop_token stop) override;
    void cancel() override;

private:
    World& world_;
    std::shared_ptr<Support::Sleeper> sleeper_;
    std::mutex mutex_;
    std::optional<int> current_;
};

class SoakTransport final : public VoiceClient::VoiceTransport, public VoiceClient::StreamingEnhancing {
public:
    SoakTransport(World& world, std::shared_ptr<Support::Sleeper> sleeper);
    VoiceClient::TranscriptionResult transcribe(
        std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token stop) override;
    VoiceClient::EnhancementResult enhance(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, std::stop_token stop) override;
    std::string enhanceStreaming(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, const DeltaHandler& onDelta, std::stop_token stop) override;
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

    // The socket enhancement of the coordinator, on the same plans.
    DictationCoordinator::DictationCoordinator::SocketEnhance socketEnhance();

private:
    World& world_;
    std::shared_ptr<Support::Sleeper> sleeper_;
};

class SoakInserter final : public DictationCore::TextInserting {
public:
    explicit SoakInserter(World& world);
    using TextInserting::insert;
    DictationCore::InsertionOutcome insert(std::string_view text, std::function<void()> onLateFailure) override;

private:
    World& world_;
};

// Types into the field of the take whose enhancement is streaming on the calling thread.
class SoakTyper final : public DictationCore::IncrementalTextTyping {
public:
    explicit SoakTyper(World& world);
    bool beginSession(const std::optional<std::string>& expectedBundleID) override;
    bool typeText(std::string_view text) override;
    void endSession() override;

private:
    World& world_;
    std::mutex mutex_;
    std::map<int, int> calls_;
};

} // namespace Soak
