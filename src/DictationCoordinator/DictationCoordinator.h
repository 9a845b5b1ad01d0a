#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/ActivityMachine.h"
#include "AppCore/CharacterState.h"
#include "AppCore/Mode.h"
#include "AppCore/RoutingSignals.h"
#include "CaptureKit/AudioCapturing.h"
#include "DictationCoordinator/DeafTakePolicy.h"
#include "DictationCoordinator/TakeAudioFolder.h"
#include "DictationCoordinator/TakeEnergyMeter.h"
#include "DictationCoordinator/TargetPrivacy.h"
#include "DictationCoordinator/UploadFailure.h"
#include "DictationCore/DiagnosticLog.h"
#include "DictationCore/FrontmostAppProviding.h"
#include "DictationCore/IncrementalTextTyping.h"
#include "DictationCore/InsertionOutcome.h"
#include "DictationCore/ProgressiveInsertEngine.h"
#include "DictationCore/TextInserting.h"
#include "Store/DictionaryStore.h"
#include "Store/RecordingStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Sleeper.h"
#include "VoiceClient/StreamingTranscribing.h"
#include "VoiceClient/VoiceTransport.h"

namespace DictationCoordinator {

struct TakeFinish;

// Runs dictation takes: `press` (talk key down) starts one, `release` (talk key up) ends and
// finishes it — transcription by stream or batch, enhancement by route, insertion, save, timing
// lines — and `cancelTake` abandons it. Owns no user interface; everything it uses arrives in
// `Dependencies`, everything the application shows leaves through the optional callbacks.
//
// Threads: every member is called on the UI thread, and every callback is called there. Blocking
// work (the microphone's start, the stream's final text, uploads, enhancement, insertion and
// typing, sleeps, the save) runs on the executor; its results come back through the main queue
// to continuations that hold the coordinator weakly and compare the take's generation before
// any visible effect, so a newer press makes an older take give up quietly. The UI thread never
// waits on any of it. Create with `create`: posted work needs a weak_ptr.
class DictationCoordinator : public std::enable_shared_from_this<DictationCoordinator> {
public:
    using Instant = Support::Clock::Instant;
    using TextCallback = std::function<void(const std::string& text)>;
    using PieceHandler = std::function<void(std::string_view piece)>;
    // Enhancement over the realtime text socket. Called on an executor thread; may block. Returns
    // false at once when no socket stream can be had. Otherwise hands every piece of the stream
    // to `onPiece` in order (on the calling thread) and returns true when the stream ended
    // normally; throws when it failed part-way.
    using SocketEnhance = std::function<bool(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, const PieceHandler& onPiece, std::stop_token stop)>;
    // One latency sample: milliseconds from release to delivery, "verbatim" or "enhanced", and
    // the route ("trivial", a path label, or an enhance route).
    using LatencySample = std::function<void(std::int64_t ms, const std::string& kind, const std::string& route)>;

    // Why a take's text is offered to the user besides the field.
    enum class KeptText {
        // Typed as keys into a window that cannot confirm it landed.
        unconfirmed,
        // Typing stopped part-way: what it did not reach.
        restOfTake,
        // A newer take began before this one's text could be delivered.
        superseded,
        // A saved take transcribed again: never typed into whatever window is in front by then.
        retranscribed,
        // The text went in on one line (a terminal, or a window whose field is unknown, where a
        // Return would run or submit something): the take's own text keeps its line breaks.
        lineBreaks,
        // The library refused the take's save (a full disk): its words would be nowhere else.
        notSaved,
        // The focus moved while the take was typed: what did not reach the field.
        focusMoved,
        // Typing stopped at a screenful of keys: what did not reach the field.
        screenful,
        // The clean-up's reply strayed too far from the spoken words: the field got the words as
        // spoken, and the reply is offered instead of typed.
        refusedCleanup,
    };
    // The reason's name in log lines.
    static std::string_view keptTextName(KeptText why);
    // An upload gave no transcript. `recordingID` names the saved take holding its audio, for
    // `retranscribe`; none when the audio could not be kept.
    struct FailedTake {
        std::optional<std::string> recordingID;
        UploadFailure cause = UploadFailure::serviceFailed;
    };

    struct Dependencies {
        // The microphone source of every take; started through `asyncCapture` when given (the
        // same source's other face, off the UI thread), else with `start` inside `press`.
        std::shared_ptr<CaptureKit::AudioCapturing> capture;
        std::shared_ptr<CaptureKit::AsyncStartCapturing> asyncCapture;
        // Batch transcription and enhancement; prewarmed at each press through
        // `transportOffers.prewarming`, the edge route through `transportOffers.streaming`.
        std::shared_ptr<VoiceClient::VoiceTransport> transport;
        VoiceClient::TransportOffers transportOffers;
        std::shared_ptr<DictationCore::TextInserting> inserter;
        std::shared_ptr<AppCore::CharacterRendering> renderer;
        std::shared_ptr<DictationCore::FrontmostAppProviding> frontmost;
        // The mode for an application identifier (none = no application). UI thread.
        std::function<AppCore::Mode(const std::optional<std::string>& bundleID)> resolveMode;
        std::shared_ptr<Store::RecordingStore> recordings;
        std::shared_ptr<Store::DictionaryStore> dictionary;
        // The take's mode at press; no mode when a take ends, is cancelled or cannot start.
        std::function<void(const std::optional<AppCore::Mode>& mode)> onActiveMode;
        TextCallback onNotepadText;
        TextCallback onPasteRecovery;
        TextCallback onInserted;
        // Live transcription while the key is held; without it every take is one batch upload.
        std::shared_ptr<VoiceClient::StreamingTranscribing> streamer;
        TextCallback onPartial;
        std::shared_ptr<DictationCore::IncrementalTextTyping> incrementalTyper;
        std::function<bool()> progressiveEnabled;
        AppCore::ActivityMachine machine { AppCore::CharacterState() };
        double settleDelaySeconds = 0.9;
        double needsYouRecoverySeconds = 2.2;
        double minUtteranceSeconds = 0.3;
        std::function<std::optional<std::string>()> languageHint;
        std::function<void()> onDeafTake;
        double deafTakeEnergyFloor = 60.0;
        std::function<void()> onEmptyTake;
        TextCallback onCaptureFailure;
        std::function<bool()> enhanceGateEnabled;
        std::function<std::int64_t()> streamReadyMs;
        SocketEnhance socketEnhance;
        LatencySample onLatencySample;
        // The clock of the release and delivery instants of the latency sample; the monotonic
        // reading of `clock` when not given.
        std::function<Instant()> now;

        // Where continuations run (the UI thread), where blocking work runs, the system clock
        // (press, settle and timing instants, record dates), sleeps and the diagnostic log.
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::Clock> clock;
        std::shared_ptr<Support::Sleeper> sleeper;
        std::shared_ptr<DictationCore::DiagnosticLog> diagnostics;

        // Where the audio of a take without text is kept (its upload failed, or the process ended
        // before its text came); without it such a take is not saved.
        std::shared_ptr<TakeAudioFolder> takeAudio;
        // An upload failed: the take is saved with its audio and no text (see FailedTake). Called
        // for every such take, also one a newer take has overtaken, and when `retranscribe` fails.
        std::function<void(const FailedTake& failure)> onTranscriptionFailure;
        // Text that must not be lost but that no field took for sure (see KeptText).
        std::function<void(const std::string& text, KeptText why)> onKeptText;
        // Typing stopped before a character the window cannot take (`character`, one
        // user-perceived character): the take's text waits for the user, the character named.
        // Without it, such a take goes to `onPasteRecovery` as any other that did not go in.
        std::function<void(const std::string& text, const std::string& character)> onUntypableCharacter;
        // Whether the field in front is private (a password field, or one that cannot be known).
        // Asked at each press on the executor; may block. A private take is typed, never saved,
        // kept or logged. None: no field is private.
        std::function<FieldPrivacy()> targetPrivacy;
        // A take was neither typed nor shown anywhere: its field could not be known, and might
        // have been a password field.
        std::function<void()> onUnknownFieldDropped;
        // Typing into a field the press took for an ordinary one and the insertion found to be a
        // password field did not reach the end (or never began): the take is private after all,
        // so nothing shows its words.
        std::function<void()> onPasswordTakeStopped;
        // The mode of that name, for another transcription of a saved take; none when there is
        // no such mode any more (the take's application decides then).
        std::function<std::optional<AppCore::Mode>(const std::string& name)> modeNamed;
        // The library refused a save of a take (after its first try; later tries go on quietly).
        // `text` is the take's words, empty for a take saved before its text came.
        TextCallback onSaveFailed;
    };

    // Throws std::invalid_argument when a required service (capture, transport, inserter,
    // renderer, frontmost, resolveMode, mainQueue, executor, clock, sleeper) is missing.
    static std::shared_ptr<DictationCoordinator> create(Dependencies dependencies);
    ~DictationCoordinator();

    // Starts a take; returns as soon as it is set up (the microphone may still be starting).
    void press();
    // Ends the live take and finishes it. `done`, when given, is called on the UI thread once
    // the take has ended (possibly before `release` returns, when nothing is left to wait for);
    // never when the coordinator goes away first.
    void release(std::function<void()> done = nullptr);
    // Abandons the live take without transcribing it; nothing when there is none.
    void cancelTake();

    // The activity of the dictation side of the companion.
    AppCore::Activity activity() const { return machine_.state.activity; }
    const AppCore::ActivityMachine& machine() const { return machine_; }
    const std::optional<DictationCore::InsertionOutcome>& lastDestination() const { return lastDestination_; }
    // The latest transcript (raw, then replaced, then final text of the latest delivered take).
    const std::optional<std::string>& lastDictation() const { return lastDictation_; }
    // The latest save of a take; wait on it (off the UI thread) before reading the store.
    Support::TaskHandle lastSave() const { return lastSave_; }
    // Number of the latest take; raised by every press and by nothing else.
    std::int64_t generation() const { return generation_; }
    // Whether a take is live (pressed and neither released nor cancelled).
    bool hasLiveTake() const { return current_.has_value(); }

    // The latency sample callback may be set after launch; a take uses the one set at its
    // release.
    void setOnLatencySample(LatencySample callback) { deps_.onLatencySample = std::move(callback); }

    // The text is offered again because its paste did not land: false when handed to the
    // recovery callback, true when there is none.
    bool offerPasteRecovery(const std::string& text);

    // Transcribes a saved take again from its kept audio and cleans the text up as a take's
    // would be (no progressive typing). The text goes to `onKeptText` (retranscribed), the
    // record gets it as its transcript and the kept audio is removed; on another failed upload
    // `onTranscriptionFailure` is called and the record keeps its audio. `done`, when given, is
    // called on the UI thread with whether a text came. A take already being transcribed
    // again, or one without kept audio, gives false at once.
    void retranscribe(const std::string& recordingID, std::function<void(bool transcribed)> done = nullptr);

    // Whether the saved take of that id is still being finished by this coordinator (released,
    // its text not yet in): such a take gets its text by itself and is not transcribed again.
    bool isFinishing(const std::string& recordingID) const;

    // The process is ending: a held take and every take still waiting for its text are saved
    // now (the text when it is in hand, else the audio), so nothing spoken is lost when the
    // process goes. A take that finishes later still updates its own record. Returns the save
    // to wait for (off the UI thread); every earlier save is done once it is.
    Support::TaskHandle keepUnfinishedTakes();

    struct UtteranceContext {
        std::int64_t generation = 0;
        std::optional<std::string> bundleID;
        AppCore::Mode mode;
        std::vector<std::string> vocabulary;
        Instant pressedAt {};
        // The application whose mode shapes the take (the one in front, or the last other one
        // while this application is in front).
        std::optional<std::string> modeBundleID;
        // Whether the field in front at the press is private; answered off the UI thread.
        std::shared_ptr<TargetPrivacy> privacy = std::make_shared<TargetPrivacy>();
    };

private:
    explicit DictationCoordinator(Dependencies dependencies);

    void post(const AppCore::AppEvent& event);
    CaptureKit::AudioCapturing::ChunkHandler makeChunkHandler();
    void captureStarted(std::int64_t takeGeneration, std::optional<std::string> failure);
    void captureFailed(const std::string& description);
    // At release: the application and mode of the take follow a focus that moved while the key
    // was held.
    void followFocusMovedDuringTheHold(UtteranceContext& context);
    void beginStream(const UtteranceContext& context);

    // Release, part one (transcription paths).
    void finishShortTake(
        const UtteranceContext& context, double duration, const std::string& captureDiag, std::function<void()> done);
    void transcriptInHand(std::shared_ptr<TakeFinish> take);
    void emptyOutcome(std::shared_ptr<TakeFinish> take);
    void showFailure(std::string message, std::int64_t takeGeneration, std::function<void()> then);
    std::vector<AppCore::DictionaryEntry> dictionaryEntries() const;

    // Release, part two (enhancement, delivery, save, timing).
    void chooseRoute(std::shared_ptr<TakeFinish> take);
    void startEnhancement(std::shared_ptr<TakeFinish> take);
    void socketRoute(std::shared_ptr<TakeFinish> take);
    void edgeRoute(std::shared_ptr<TakeFinish> take);
    void blockingRoute(std::shared_ptr<TakeFinish> take);
    void progressiveOutcome(std::shared_ptr<TakeFinish> take, DictationCore::ProgressiveInsertOutcome outcome);
    // A streamed answer the sanity rule refused before any of it was typed: the raw text goes in,
    // and `reply` (what the clean-up answered) is offered to the user.
    void deliverRefused(std::shared_ptr<TakeFinish> take, std::string reply);
    void deliver(std::shared_ptr<TakeFinish> take);
    void delivered(std::shared_ptr<TakeFinish> take, DictationCore::InsertionOutcome outcome);
    void settleThenIdle(std::shared_ptr<TakeFinish> take);
    void saveTake(TakeFinish& take, const std::string& transcript);
    // Saves after every earlier save; `before`, when given, runs first in the same order and
    // the record is saved only when it answers true. A save the store refuses is tried again
    // after pauses of 0.5, 1, 2 and 4 seconds on the sleeper, then given up with a log line.
    // `after`, when given, runs once the record is in the store.
    void saveRecording(
        AppCore::Recording recording, std::function<bool()> before = nullptr, std::function<void()> after = nullptr);
    // The take's audio is kept now with a record that has no text yet, so that a crash before
    // its text came leaves it for another transcription. Nothing for a private take.
    void keepPendingTake(const std::shared_ptr<TakeFinish>& take);
    // Removes the record and the audio `keepPendingTake` kept, after every earlier save.
    void dropPendingTake(TakeFinish& take);
    // The take reached a password field (the outcome of its insertion or typing said so): when
    // the press took the field for an ordinary one, the take is private from now on, and what was
    // kept of it as an ordinary take's goes (its record, its audio, the last dictation).
    void foundPasswordField(TakeFinish& take);
    // A take that did not go into its field whole, and whose words nothing may show (its field
    // could not be known, or was a password field after all): the user is told, the take ends.
    void endUnshownTake(std::shared_ptr<TakeFinish> take, const std::function<void()>& tell);
    // Waits (off the UI thread) for the take's privacy answer: true when it may be saved.
    static std::function<bool()> savableTake(const TakeFinish& take);
    void keepText(const std::string& text, KeptText why);
    void transcriptionFailed(std::shared_ptr<TakeFinish> take, UploadFailure cause, std::string message);
    void retranscribed(AppCore::Recording updated, std::optional<std::string> text, UploadFailure cause,
        std::function<void(bool)> done);
    void logTiming(TakeFinish& take);
    void endTake(const TakeFinish& take);
    void writeTakeEvent(std::string_view path, bool voiced, bool empty);
    bool isCurrent(const TakeFinish& take) const;
    void noteLastDictation(const std::string& text, std::int64_t takeGeneration);
    std::shared_ptr<DictationCore::ProgressiveInsertEngine> makeEngine(const TakeFinish& take);
    void clearEngine(const std::shared_ptr<DictationCore::ProgressiveInsertEngine>& engine);

    // The one way work reaches the UI thread: `onMain()` gives a copyable handle that work on any
    // thread may carry; what it is handed is posted to the main queue holding the coordinator
    // weakly, and runs with it only while the coordinator lives. What else the work depends on
    // (the same take, the same generation) the work re-checks itself when it runs.
    class OnMain {
    public:
        // Posts `work` (callable with `DictationCoordinator&`, copyable). Any thread; returns at once.
        template <class Work> void operator()(Work work) const
        {
            queue_->post([owner = owner_, work = std::move(work)]() mutable {
                if (auto self = owner.lock()) {
                    work(*self);
                }
            });
        }
        // The coordinator is gone: nothing posted would run.
        bool ownerGone() const { return owner_.expired(); }

    private:
        friend class DictationCoordinator;
        OnMain(std::shared_ptr<Support::MainQueue> queue, std::weak_ptr<DictationCoordinator> owner)
            : queue_(std::move(queue))
            , owner_(std::move(owner))
        {
        }
        std::shared_ptr<Support::MainQueue> queue_;
        std::weak_ptr<DictationCoordinator> owner_;
    };
    OnMain onMain() { return OnMain(deps_.mainQueue, weak_from_this()); }
    void sleepThen(double seconds, std::function<void()> then);

    Dependencies deps_;
    AppCore::ActivityMachine machine_;
    std::shared_ptr<TakeEnergyMeter> deafTakeMeter_;
    DeafTakePolicy deafTakePolicy_;
    std::shared_ptr<DictationCore::ProgressiveInsertEngine> progressiveEngine_;
    std::int64_t generation_ = 0;
    std::optional<UtteranceContext> current_;
    std::optional<DictationCore::InsertionOutcome> lastDestination_;
    std::optional<std::string> lastDictation_;
    std::int64_t lastDictationGeneration_ = 0;
    Support::TaskHandle lastSave_;
    // Takes between release and their diagnostic line, for `keepUnfinishedTakes`.
    std::vector<std::weak_ptr<TakeFinish>> inFlight_;
    std::vector<std::string> retranscribing_;
};

} // namespace DictationCoordinator
