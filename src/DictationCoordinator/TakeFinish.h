#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CaptureKit/Bytes.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCoordinator/FirstCharClock.h"
#include "Support/Date.h"
#include "Support/Uuid.h"

namespace DictationCoordinator {

// Everything one take carries from release to its diagnostic line. Made at release on the UI
// thread; a worker fills the transcription fields before handing it back there, after which only
// the UI thread touches it (the two clocks excepted, which guard themselves).
struct TakeFinish {
    using Instant = Support::Clock::Instant;

    explicit TakeFinish(DictationCoordinator::UtteranceContext context)
        : context(std::move(context))
    {
    }

    DictationCoordinator::UtteranceContext context;
    // The take's one record: every save of it (its audio, then its text) replaces the same row.
    std::string recordingID = Support::newUuidString();
    std::optional<Support::Date> createdAt;
    // Where its audio was kept, once an upload failed or the process ended before the text came.
    std::optional<std::string> audioRef;
    // Set on the UI thread when the transcript is handed back; until then workers own the
    // transcription fields and only `audio` (never changed after release) may be read elsewhere.
    bool transcribed = false;
    // The take reached its diagnostic line; nothing of it is pending any more.
    bool ended = false;
    // As `stop` returned it; kept until the take ends, so it can be kept on disk at any point.
    CaptureKit::Bytes audio;
    double byteRate = 0;
    double durationSeconds = 0;
    bool voiced = false;
    std::optional<Instant> releaseInstant;
    DictationCoordinator::LatencySample latencySample;
    Instant transcriptionStart {};
    std::shared_ptr<FirstCharClock> firstChar = std::make_shared<FirstCharClock>();
    std::optional<AppCore::RoutingSignals> signals;
    std::function<void()> done;

    // Transcription.
    std::string pathLabel;
    bool fallback = false;
    std::string transcript;
    double settleSeconds = 0;
    std::string replaced;
    std::map<std::string, std::int64_t> appliedCounts;

    // Enhancement and delivery.
    std::string routeWord;
    std::string pathWord;
    bool trivial = false;
    std::string finalText;
    bool enhanced = false;
    bool typedInFull = false;
    std::optional<DictationCore::ProgressiveInsertOutcome> progressive;
    // The whole streamed answer when its stream ended normally, and what typing did not reach.
    std::optional<std::string> streamedText;
    std::optional<std::string> untypedRest;
    std::optional<Instant> enhancementStart;
    std::shared_ptr<FirstCharClock> firstToken;
    std::int64_t ttftMs = 0;
    std::int64_t enhanceMs = 0;
    Instant insertionStart {};
    std::optional<Instant> deliveryInstant;
    std::int64_t insertMs = 0;
    std::int64_t totalMs = 0;

    void finished()
    {
        ended = true;
        if (auto callback = std::exchange(done, nullptr)) {
            callback();
        }
    }
};

} // namespace DictationCoordinator
