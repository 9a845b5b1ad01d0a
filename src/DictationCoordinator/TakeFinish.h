#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CaptureKit/Bytes.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCoordinator/EnhanceRoute.h"
#include "DictationCoordinator/FirstCharClock.h"
#include "Support/Date.h"
#include "Support/Uuid.h"

namespace DictationCoordinator {

// Everything one take carries from release to its diagnostic line, by stage.
//
// Threads. The UI thread makes the take at release and owns it. Work elsewhere touches it only
// between two hand-offs that each take a lock and so order it against the UI thread: the
// executor's `spawn` that starts the work, and the main queue's `post` that brings its result
// back.
// - The transcription worker (started at release) reads `context`, `release`,
//   `record.recordingID` and `timings.transcriptionStart`, writes every field of
//   `transcription`, then posts the take back, where `transcriptInHand` sets `transcribed`.
//   Until then the UI thread reads nothing of `transcription` (`keepUnfinishedTakes` asks
//   `transcribed` first), and a failed upload's kept audio comes back in the posted work.
// - The enhancement workers (socket, edge, blocking routes) and the insertion worker read only
//   fields the UI thread set before starting them and leaves alone while they run (`context`,
//   `release.signals`, `transcription.replaced`, `delivery.finalText`,
//   `timings.insertionStart`, `timings.transcriptionStart`). They write nothing of the take:
//   the enhanced text, the progressive outcome and the insertion's times come back in the posted
//   work, and the UI thread writes them.
// - The piece handler of a streamed enhancement (on the socket worker, or on the transport's
//   thread for the edge route) stamps `timings.firstChar` and `timings.firstToken`, which guard
//   themselves; the UI thread reads their marks after the stream's result was posted back.
// - The `before` step of a save at quit reads `record.recordingID` and `release.audio` on the
//   executor; neither changes after release.
struct TakeFinish {
    using Instant = Support::Clock::Instant;

    explicit TakeFinish(DictationCoordinator::UtteranceContext context)
        : context(std::move(context))
    {
    }

    // What the press knew: generation, application, mode, vocabulary.
    DictationCoordinator::UtteranceContext context;

    // What the release measured and was given. Set before the transcription worker starts.
    struct Release {
        // As `stop` returned it; kept until the take ends, so it can be kept on disk at any point.
        CaptureKit::Bytes audio;
        double byteRate = 0;
        double durationSeconds = 0;
        // The take's mean energy reached `deafTakeEnergyFloor`.
        bool voiced = false;
        std::optional<AppCore::RoutingSignals> signals;
        // The latency callback set at release; the sample goes to it, not to a later one.
        DictationCoordinator::LatencySample latencySample;
    } release;

    // The take's one record: every save of it (its audio, then its text) replaces the same row.
    struct Record {
        std::string recordingID = Support::newUuidString();
        std::optional<Support::Date> createdAt;
        // Where its audio was kept, once an upload failed or the process ended before the text came.
        std::optional<std::string> audioRef;
    } record;

    // How the transcript was obtained; written by the transcription worker.
    struct Transcription {
        // "stream", "batch" or "stream-empty-batch-retry".
        std::string pathLabel;
        // The transcript came from the batch upload made after a stream failed or came back empty.
        bool fallback = false;
        std::string transcript;
        // Seconds from `timings.transcriptionStart` until the transcript was in hand.
        double settleSeconds = 0;
        // The transcript after the personal dictionary's replacements, and how often each entry
        // was applied.
        std::string replaced;
        std::map<std::string, std::int64_t> appliedCounts;
    } transcription;

    // How the text was settled (`chooseRoute` and the routes).
    struct Enhancement {
        // The route that delivered; set by `chooseRoute` and by each route as it is entered.
        EnhanceRoute routeWord = EnhanceRoute::skip;
        // Caught by the trivial-take rule: the path word is "trivial".
        bool trivial = false;
        // The whole streamed answer when its stream ended normally.
        std::optional<std::string> streamedText;
        // What the clean-up answered when the sanity rule refused it: the words go in as spoken,
        // the take keeps its mode, and the reply is offered to the user.
        std::optional<std::string> refusedReply;
    } enhancement;

    // What is delivered.
    struct Delivery {
        std::string finalText;
        // The final text is the product of an enhancement.
        bool enhanced = false;
        // Progressive routes: the engine typed the whole final text.
        bool typedInFull = false;
        std::optional<DictationCore::ProgressiveInsertOutcome> progressive;
        // What progressive typing did not reach, and why it stopped.
        std::optional<std::string> untypedRest;
        DictationCore::TypingStop typingStop;
        // Everything was typed, and the field read back lacks this character.
        std::optional<std::string> missingCharacter;
        // The progressive engine typed the line breaks as spaces (a terminal).
        bool lineBreaksAsSpaces = false;
    } delivery;

    // What the timing lines and the latency sample are made of.
    struct Timings {
        // Present only when a latency callback was set at release; read from the coordinator's `now`.
        std::optional<Instant> releaseInstant;
        // Taken at release, after capture stopped and the take proved long enough.
        Instant transcriptionStart {};
        std::shared_ptr<FirstCharClock> firstChar = std::make_shared<FirstCharClock>();
        // Taken, with the time-to-first-token clock, when an enhancement route is entered.
        std::optional<Instant> enhancementStart;
        std::shared_ptr<FirstCharClock> firstToken;
        std::int64_t ttftMs = 0;
        std::int64_t enhanceMs = 0;
        Instant insertionStart {};
        // When a take inserted whole (not streamed into the field) showed in it: the insert's
        // end, after the field took the text (a write that never showed and the keys or paste
        // after it included).
        std::optional<Instant> shownAt;
        // Read from `now` just before delivery, when `releaseInstant` is present.
        std::optional<Instant> deliveryInstant;
        std::int64_t insertMs = 0;
        std::int64_t totalMs = 0;
    } timings;

    // The application the text was inserted into, when the inserter named one.
    std::optional<std::string> landedIn;

    // Its field turned out to be a password field after the press took it for an ordinary one:
    // no panel shows any of its words (set on the UI thread).
    bool privateAfterAll = false;
    // Set on the UI thread when the transcript is handed back.
    bool transcribed = false;
    // Its upload gave no transcript: it waits, saved, for another transcription.
    bool uploadFailed = false;
    // Its text has been given to the store (set on the UI thread): what the end of the process
    // keeps of it is already there.
    bool textSaved = false;
    // The take reached its diagnostic line; nothing of it is pending any more.
    bool ended = false;
    // Called once when the take ends (see `DictationCoordinator::release`).
    std::function<void()> done;

    // The path label, replaced by "trivial" for a trivial take.
    std::string_view pathWord() const
    {
        if (enhancement.trivial) {
            return "trivial";
        }
        return transcription.pathLabel;
    }

    void finished()
    {
        ended = true;
        if (auto callback = std::exchange(done, nullptr)) {
            callback();
        }
    }
};

} // namespace DictationCoordinator
