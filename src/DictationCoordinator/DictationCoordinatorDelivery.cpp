// The second half of a take's finish: route choice, enhancement, delivery, save and timing.

#include <chrono>
#include <exception>
#include <iterator>

#include <fmt/format.h>

#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCoordinator/TakeFinish.h"
#include "DictationCoordinator/TrivialTake.h"
#include "DictationCore/DeliveryText.h"
#include "DictationCore/EnhanceSanityRule.h"
#include "DictationCore/ProgressiveInsertEngine.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "Support/Uuid.h"
#include "VoiceClient/EnhanceGate.h"

namespace DictationCoordinator {

namespace {

constexpr std::size_t minFlush = 12;
// Pauses before a failed save is tried again; after the last, the save is given up. Short, since
// a quit waits for the saves.
constexpr Support::Clock::Duration saveRetryPauses[] = { std::chrono::milliseconds(500), std::chrono::seconds(1),
    std::chrono::seconds(2), std::chrono::seconds(4) };

std::int64_t wholeMs(Support::Clock::Duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

std::int64_t ttftMs(const TakeFinish& take)
{
    if (!take.firstToken || !take.enhancementStart) {
        return 0;
    }
    auto mark = take.firstToken->at();
    return mark ? std::max<std::int64_t>(0, wholeMs(*mark - *take.enhancementStart)) : 0;
}

// What an enhancement stream left behind, handed from the worker to the UI thread.
struct StreamResult {
    enum class Kind { noStream, ended, failed };
    Kind kind = Kind::noStream;
    std::string text;
    DictationCore::ProgressiveInsertOutcome outcome;
};

// A take whose typing stopped part-way: its whole text and what typing did not reach. The whole
// streamed answer, when known and beginning with what was typed, gives both; otherwise the raw
// transcript's words after the typed ones do, or, when the two cannot be lined up, the whole raw
// transcript after " — ", as the engine completes a field after a failed stream.
struct TypedSplit {
    std::string whole;
    std::optional<std::string> rest;
};

TypedSplit splitTyped(const std::optional<std::string>& streamed, const std::string& typed, const std::string& raw)
{
    const std::string typedText = Support::Text::trimmed(typed);
    if (streamed) {
        const std::string whole = Support::Text::trimmed(*streamed);
        if (whole.compare(0, typedText.size(), typedText) == 0) {
            std::string rest = Support::Text::trimmed(std::string_view(whole).substr(typedText.size()));
            return { whole, rest.empty() ? std::nullopt : std::optional<std::string>(std::move(rest)) };
        }
    }
    if (typedText.empty()) {
        const std::string whole = Support::Text::trimmed(streamed ? *streamed : raw);
        return { whole, whole.empty() ? std::nullopt : std::optional<std::string>(whole) };
    }
    if (const auto remainder = DictationCore::RawTailAlignment::remainder(raw, typedText)) {
        if (remainder->empty()) {
            return { typedText, std::nullopt };
        }
        return { typedText + " " + *remainder, *remainder };
    }
    const std::string rawText = Support::Text::trimmed(raw);
    return { typedText + " \u2014 " + rawText, rawText };
}

} // namespace

void DictationCoordinator::chooseRoute(std::shared_ptr<TakeFinish> take)
{
    const std::string& text = take->replaced;
    const auto gateOn = [this] { return deps_.enhanceGateEnabled && deps_.enhanceGateEnabled(); };
    take->pathWord = take->pathLabel;
    if (take->context.mode.weight == AppCore::ModeWeight::raw) {
        take->routeWord = "skip";
        take->finalText = text;
    } else if (gateOn() && VoiceClient::EnhanceGate::isAlreadyClean(text, VoiceClient::EnhanceGate::defaultConfig())) {
        take->routeWord = "skip";
        take->finalText = text;
    } else if (auto verbatim = gateOn()
            ? VoiceClient::EnhanceGate::verbatimText(text, VoiceClient::EnhanceGate::defaultConfig())
            : std::nullopt) {
        take->routeWord = "local";
        take->finalText = *verbatim;
    } else if (TrivialTake::isTrivial(text)) {
        take->routeWord = "local";
        take->pathWord = "trivial";
        take->trivial = true;
        take->finalText = TrivialTake::tidy(text);
    } else {
        startEnhancement(std::move(take));
        return;
    }
    deliver(std::move(take));
}

void DictationCoordinator::startEnhancement(std::shared_ptr<TakeFinish> take)
{
    take->enhancementStart = deps_.clock->monotonicNow();
    take->firstToken = std::make_shared<FirstCharClock>();
    const bool progressive = deps_.progressiveEnabled && deps_.progressiveEnabled() && deps_.incrementalTyper;
    if (progressive && deps_.socketEnhance) {
        socketRoute(std::move(take));
    } else if (progressive && std::dynamic_pointer_cast<VoiceClient::StreamingEnhancing>(deps_.transport)) {
        edgeRoute(std::move(take));
    } else {
        blockingRoute(std::move(take));
    }
}

std::shared_ptr<DictationCore::ProgressiveInsertEngine> DictationCoordinator::makeEngine(const TakeFinish& take)
{
    progressiveEngine_ = std::make_shared<DictationCore::ProgressiveInsertEngine>(
        deps_.incrementalTyper, take.replaced, take.context.bundleID, minFlush);
    return progressiveEngine_;
}

void DictationCoordinator::clearEngine(const std::shared_ptr<DictationCore::ProgressiveInsertEngine>& engine)
{
    // A newer take may already hold an engine of its own; only this take's is let go.
    if (progressiveEngine_ == engine) {
        progressiveEngine_.reset();
    }
}

void DictationCoordinator::socketRoute(std::shared_ptr<TakeFinish> take)
{
    take->routeWord = "socket";
    auto engine = makeEngine(*take);
    deps_.executor->spawn([take, engine, socketEnhance = deps_.socketEnhance, clock = deps_.clock,
                              queue = deps_.mainQueue, weak = weak_from_this()](std::stop_token stop) {
        StreamResult result;
        std::string socketText;
        const PieceHandler onPiece = [&](std::string_view piece) {
            const auto now = clock->monotonicNow();
            take->firstChar->stamp(now);
            take->firstToken->stamp(now);
            socketText += piece;
            engine->feed(DictationCore::DeliveryText::withoutControlCharacters(piece));
        };
        try {
            if (socketEnhance(take->replaced, take->context.mode, *take->signals, onPiece, stop)) {
                result.kind = StreamResult::Kind::ended;
                result.text = Support::Text::trimmed(socketText);
                result.outcome = engine->finish();
            }
        } catch (...) {
            result.kind = StreamResult::Kind::failed;
            result.outcome = engine->reconcile();
        }
        queue->post([weak, take, engine, result = std::move(result)] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->clearEngine(engine);
            const bool streams
                = std::dynamic_pointer_cast<VoiceClient::StreamingEnhancing>(self->deps_.transport) != nullptr;
            if (result.kind == StreamResult::Kind::noStream
                || (result.outcome.kind == DictationCore::ProgressiveInsertOutcome::Kind::notCommitted
                    && !(result.kind == StreamResult::Kind::ended && !result.text.empty()))) {
                if (streams) {
                    self->edgeRoute(take);
                } else {
                    self->blockingRoute(take);
                }
                return;
            }
            if (result.outcome.kind == DictationCore::ProgressiveInsertOutcome::Kind::notCommitted) {
                take->finalText = result.text;
                take->enhanced = true;
                take->ttftMs = ttftMs(*take);
                self->deliver(take);
                return;
            }
            if (result.kind == StreamResult::Kind::ended) {
                take->streamedText = result.text;
            }
            self->progressiveOutcome(take, result.outcome);
        });
    });
}

void DictationCoordinator::edgeRoute(std::shared_ptr<TakeFinish> take)
{
    take->routeWord = "edge";
    auto engine = makeEngine(*take);
    auto streaming = std::dynamic_pointer_cast<VoiceClient::StreamingEnhancing>(deps_.transport);
    deps_.executor->spawn([take, engine, streaming, clock = deps_.clock, queue = deps_.mainQueue,
                              weak = weak_from_this()](std::stop_token stop) {
        StreamResult result;
        const VoiceClient::StreamingEnhancing::DeltaHandler onDelta = [&](std::string_view piece) {
            const auto now = clock->monotonicNow();
            take->firstChar->stamp(now);
            take->firstToken->stamp(now);
            engine->feed(DictationCore::DeliveryText::withoutControlCharacters(piece));
        };
        try {
            result.text
                = streaming->enhanceStreaming(take->replaced, take->context.mode, *take->signals, onDelta, stop);
            result.kind = StreamResult::Kind::ended;
            result.outcome = engine->finish();
        } catch (...) {
            result.kind = StreamResult::Kind::failed;
            result.outcome = engine->reconcile();
        }
        queue->post([weak, take, engine, result = std::move(result)] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->clearEngine(engine);
            if (result.outcome.kind != DictationCore::ProgressiveInsertOutcome::Kind::notCommitted) {
                if (result.kind == StreamResult::Kind::ended) {
                    take->streamedText = result.text;
                }
                self->progressiveOutcome(take, result.outcome);
                return;
            }
            if (result.kind == StreamResult::Kind::ended && !result.text.empty()) {
                take->finalText = result.text;
                take->enhanced = true;
            } else {
                take->finalText = take->replaced;
                take->enhanced = false;
            }
            take->ttftMs = ttftMs(*take);
            self->deliver(take);
        });
    });
}

void DictationCoordinator::blockingRoute(std::shared_ptr<TakeFinish> take)
{
    take->routeWord = "blocking";
    take->ttftMs = ttftMs(*take);
    deps_.executor->spawn([take, transport = deps_.transport, queue = deps_.mainQueue, weak = weak_from_this()](
                              std::stop_token stop) {
        take->finalText = take->replaced;
        take->enhanced = false;
        try {
            auto result = transport->enhance(take->replaced, take->context.mode, *take->signals, stop);
            if (!Support::Text::trimmed(result.text).empty()
                && DictationCore::EnhanceSanityRule::accepts(take->replaced, result.text, take->context.mode.weight)) {
                take->finalText = std::move(result.text);
                take->enhanced = true;
            }
        } catch (...) {
        }
        queue->post([weak, take] {
            if (auto self = weak.lock()) {
                self->deliver(take);
            }
        });
    });
}

void DictationCoordinator::progressiveOutcome(
    std::shared_ptr<TakeFinish> take, DictationCore::ProgressiveInsertOutcome outcome)
{
    using Kind = DictationCore::ProgressiveInsertOutcome::Kind;
    take->progressive = outcome;
    take->enhanced = true;
    switch (outcome.kind) {
    case Kind::completed:
        take->typedInFull = true;
        break;
    case Kind::reconciled:
        Support::Log::info("Corvelle progressive reconciled degraded={}", outcome.degraded ? "y" : "n");
        take->typedInFull = true;
        break;
    case Kind::focusLost: {
        Support::Log::info("Corvelle progressive stopped: focus moved");
        take->typedInFull = false;
        // The take is the whole answer, not just the part that reached the field.
        auto split = splitTyped(take->streamedText, outcome.text, take->replaced);
        take->untypedRest = std::move(split.rest);
        take->finalText = std::move(split.whole);
        take->ttftMs = ttftMs(*take);
        deliver(std::move(take));
        return;
    }
    case Kind::aborted: {
        // A newer press stopped the typing: the whole answer is saved, and what did not reach
        // the field is offered.
        auto split = splitTyped(take->streamedText, outcome.text, take->replaced);
        if (!outcome.text.empty() || split.rest) {
            saveTake(*take, split.whole);
        }
        if (split.rest) {
            keepText(*split.rest, KeptText::restOfTake);
        }
        writeTakeEvent(take->pathWord, take->voiced, false);
        take->finished();
        return;
    }
    case Kind::notCommitted:
        return;
    }
    take->finalText = outcome.text;
    take->ttftMs = ttftMs(*take);
    deliver(std::move(take));
}

void DictationCoordinator::deliver(std::shared_ptr<TakeFinish> take)
{
    const auto now = deps_.clock->monotonicNow();
    take->enhanceMs = take->enhancementStart ? wholeMs(now - *take->enhancementStart) : 0;
    if (!isCurrent(*take)) {
        // A newer take owns the field: nothing more is typed, but no word of this one is lost.
        // Typed text is saved whole and its untyped rest offered; text not typed at all is saved
        // and offered.
        if (take->progressive) {
            if (!take->finalText.empty()) {
                saveTake(*take, take->finalText);
            }
            if (take->untypedRest) {
                keepText(*take->untypedRest, KeptText::restOfTake);
            }
        } else if (!Support::Text::trimmed(take->finalText).empty()) {
            saveTake(*take, take->finalText);
            keepText(take->finalText, KeptText::superseded);
        }
        writeTakeEvent(take->pathWord, take->voiced, false);
        take->finished();
        return;
    }
    if (!take->progressive) {
        // Model output and transcripts alike reach the field without stray control characters.
        take->finalText = DictationCore::DeliveryText::withoutControlCharacters(take->finalText);
    }
    noteLastDictation(take->finalText, take->context.generation);
    take->insertionStart = deps_.clock->monotonicNow();
    if (take->releaseInstant) {
        take->deliveryInstant = deps_.now();
    }
    if (take->progressive) {
        const auto after = deps_.clock->monotonicNow();
        take->insertMs = wholeMs(after - take->insertionStart);
        take->totalMs = wholeMs(deps_.clock->monotonicNow() - take->transcriptionStart);
        auto outcome = DictationCore::InsertionOutcome::inserted(take->context.bundleID);
        delivered(std::move(take), std::move(outcome));
        return;
    }
    auto onLateFailure = [weak = weak_from_this(), queue = deps_.mainQueue, text = take->finalText] {
        queue->post([weak, text] {
            if (auto self = weak.lock()) {
                self->offerPasteRecovery(text);
            }
        });
    };
    deps_.executor->spawn([take, inserter = deps_.inserter, clock = deps_.clock, queue = deps_.mainQueue,
                              weak = weak_from_this(), onLateFailure = std::move(onLateFailure)](std::stop_token) {
        auto outcome = inserter->insert(take->finalText, onLateFailure);
        take->insertMs = wholeMs(clock->monotonicNow() - take->insertionStart);
        take->totalMs = wholeMs(clock->monotonicNow() - take->transcriptionStart);
        queue->post([weak, take, outcome = std::move(outcome)] {
            if (auto self = weak.lock()) {
                self->delivered(take, outcome);
            }
        });
    });
}

void DictationCoordinator::delivered(std::shared_ptr<TakeFinish> take, DictationCore::InsertionOutcome outcome)
{
    using Kind = DictationCore::InsertionOutcome::Kind;
    logTiming(*take);
    lastDestination_ = outcome;
    const bool current = isCurrent(*take);
    // Every delivered take is saved, wherever its text went: the library is where it can be
    // found again when the field, the clipboard or the notice is gone.
    saveTake(*take, take->finalText);
    switch (outcome.kind) {
    case Kind::inserted: {
        const bool partlyTyped = take->progressive && !take->typedInFull;
        if (!partlyTyped && deps_.onInserted) {
            deps_.onInserted(take->finalText);
        }
        if (take->untypedRest) {
            // Typing stopped part-way (the focus moved, or a line break a terminal must not get as
            // typed Return keys): the rest of the answer is offered again instead of being lost.
            keepText(*take->untypedRest, KeptText::restOfTake);
        } else if (outcome.unconfirmed) {
            keepText(take->finalText, KeptText::unconfirmed);
        }
        post(AppCore::AppEvent::insertionCompleted());
        if (deps_.onActiveMode) {
            deps_.onActiveMode(std::nullopt);
        }
        settleThenIdle(std::move(take));
        return;
    }
    case Kind::routedToNotepad:
        if (current && deps_.onActiveMode) {
            deps_.onActiveMode(std::nullopt);
        }
        if (deps_.onNotepadText) {
            deps_.onNotepadText(take->finalText);
        }
        if (!current) {
            break;
        }
        post(AppCore::AppEvent::insertionCompleted());
        settleThenIdle(std::move(take));
        return;
    case Kind::pasteFailed:
        if (current && deps_.onActiveMode) {
            deps_.onActiveMode(std::nullopt);
        }
        if (deps_.onPasteRecovery) {
            deps_.onPasteRecovery(take->finalText);
        } else if (deps_.onNotepadText) {
            deps_.onNotepadText(take->finalText);
        }
        if (current) {
            post(AppCore::AppEvent::returnedToIdle());
        }
        break;
    }
    writeTakeEvent(take->pathWord, take->voiced, false);
    take->finished();
}

void DictationCoordinator::keepText(const std::string& text, KeptText why)
{
    if (deps_.onKeptText) {
        deps_.onKeptText(text, why);
    } else if (deps_.onPasteRecovery) {
        deps_.onPasteRecovery(text);
    }
}

void DictationCoordinator::settleThenIdle(std::shared_ptr<TakeFinish> take)
{
    // `then` runs only while the coordinator lives, so `this` is valid in it.
    sleepThen(deps_.settleDelaySeconds, [this, take] {
        if (isCurrent(*take)) {
            post(AppCore::AppEvent::returnedToIdle());
        }
        writeTakeEvent(take->pathWord, take->voiced, false);
        take->finished();
    });
}

void DictationCoordinator::saveTake(TakeFinish& take, const std::string& transcript)
{
    if (!deps_.recordings) {
        return;
    }
    const bool enhancementRan = take.enhancementStart.has_value();
    std::optional<std::string> rawTranscript;
    if (take.enhanced) {
        rawTranscript = take.replaced;
    }
    std::optional<std::string> modeUsed;
    if (!enhancementRan || take.enhanced) {
        modeUsed = take.context.mode.name;
    }
    // A take saved more than once (its audio first, its text later) keeps one row and its date.
    if (!take.createdAt) {
        take.createdAt = deps_.clock->now();
    }
    AppCore::Recording recording(take.recordingID, AppCore::Recording::Kind::dictation, take.audioRef, transcript,
        std::move(rawTranscript), take.durationSeconds, *take.createdAt, take.context.bundleID, std::move(modeUsed),
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, deps_.clock->now(), std::nullopt, std::nullopt,
        std::nullopt, std::nullopt);
    saveRecording(std::move(recording));
}

void DictationCoordinator::saveRecording(AppCore::Recording recording, std::function<bool()> before)
{
    // Saves run one after another, in the order they were asked for, so a later save of the same
    // take never loses to an earlier one; waiting on the latest waits on them all.
    // A store that fails a save (another program holding the database longer than its busy
    // timeout, most often) is asked again after a pause, so that a passing lock costs no take.
    lastSave_ = deps_.executor->spawn([store = deps_.recordings, sleeper = deps_.sleeper, recording = std::move(recording),
                                          before = std::move(before), previous = lastSave_](std::stop_token stop) {
        previous.wait();
        if (before && !before()) {
            return;
        }
        for (std::size_t attempt = 0;; ++attempt) {
            std::string failure;
            try {
                store->saveRecording(recording);
                return;
            } catch (const std::exception& e) {
                failure = e.what();
            } catch (...) {
                failure = "unknown error";
            }
            if (attempt == std::size(saveRetryPauses)) {
                Support::Log::error("Corvelle: recording save failed: {}", failure);
                return;
            }
            sleeper->sleep(saveRetryPauses[attempt], stop);
        }
    });
}

void DictationCoordinator::logTiming(TakeFinish& take)
{
    const auto settleMs = static_cast<std::int64_t>(take.settleSeconds * 1000);
    const bool enhanced = take.enhanced && take.routeWord != "skip" && take.routeWord != "local";
    Support::Log::info(
        fmt::format("Corvelle dictation timing settle={}ms enhance={}ms insert={}ms total={}ms path={} enhanced={}",
            settleMs, take.enhanceMs, take.insertMs, take.totalMs, take.pathWord, enhanced ? "y" : "n"));
    const std::int64_t readyMs = deps_.streamReadyMs ? deps_.streamReadyMs() : 0;
    const auto firstChar = take.firstChar->at().value_or(take.insertionStart);
    const auto firstCharMs = wholeMs(firstChar - take.transcriptionStart);
    const auto doneMs = wholeMs(deps_.clock->monotonicNow() - take.transcriptionStart);
    Support::Log::info(fmt::format("Corvelle dictation xray press_to_ready={}ms release_to_first_char={}ms "
                                   "enhance_ttft={}ms release_to_done={}ms path={} enhance_route={} fallback={}",
        readyMs, firstCharMs, take.ttftMs, doneMs, take.pathWord, take.routeWord, take.fallback ? 1 : 0));
    if (take.releaseInstant && take.deliveryInstant && take.latencySample) {
        const auto ms = std::max<std::int64_t>(0, wholeMs(*take.deliveryInstant - *take.releaseInstant));
        const std::string kind = take.context.mode.weight == AppCore::ModeWeight::raw ? "verbatim" : "enhanced";
        const std::string route = take.trivial ? "trivial" : take.routeWord == "skip" ? take.pathLabel : take.routeWord;
        take.latencySample(ms, kind, route);
    }
}

} // namespace DictationCoordinator
